#pragma once

#include "ui/AvatarCropGeometry.h"
#include "ui/SheetDialog.h"

#include <QByteArray>
#include <QImage>
#include <QSlider>

#include <functional>

class EditorFooter;

struct AvatarCropSheetMetrics {
    int width = 460;
    int bodyPadding = 24;
    int bodySpacing = 20;
    int zoomRowSpacing = 8;
    int zoomSymbolSize = 14;
    // Slider steps per unit of zoom.
    int zoomSteps = 100;
    // Drags start once the pointer has moved this far.
    qreal dragThreshold = 10;
    qreal innerBorderWidth = 2;
    qreal outerBorderWidth = 1;
    QColor backdrop{0, 0, 0};
    qreal backdropOpacity = 0.04;
};

// The square the picture is framed in: drag to move it, the sheet's slider
// zooms it. It only ever shows picture inside the square.
class AvatarCropViewport : public QWidget {
    Q_OBJECT

public:
    AvatarCropViewport(const QImage &picture, AvatarCropGeometry *geometry,
                       QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    AvatarCropGeometry *m_geometry;
    QPointF m_pressedAt;
    bool m_pressed = false;
    bool m_dragging = false;
};

struct AvatarZoomSliderMetrics {
    int height = 20;
    qreal trackHeight = 4;
    qreal knobDiameter = 16;
    qreal borderWidth = 1;
};

// A continuous slider drawn in the app's colours: the accent fills the track
// up to a round knob.
class AvatarZoomSlider : public QSlider {
    Q_OBJECT

public:
    explicit AvatarZoomSlider(QWidget *parent = nullptr);

    [[nodiscard]] static const AvatarZoomSliderMetrics &metrics();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] qreal knobCentre() const;
    void setValueAt(qreal x);
};

// Frames a picked picture as a square and renders it into the avatar. The
// picture is dragged and zoomed in the viewport; "使用头像" renders it on the
// avatar loader's worker and hands the JPEG to `save`, then closes. A failed
// render keeps the sheet open with a message. Cancel closes it, unchanged.
// Like every sheet it deletes itself when it closes.
class AvatarCropSheet : public SheetDialog {
    Q_OBJECT

public:
    using SaveAction = std::function<void(QByteArray)>;

    AvatarCropSheet(QByteArray picture, SaveAction save, QWidget *parent = nullptr);

    [[nodiscard]] static const AvatarCropSheetMetrics &metrics();

    [[nodiscard]] const AvatarCropGeometry &cropGeometry() const { return m_geometry; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString errorText() const { return m_error; }

signals:
    // A render finished, well or not.
    void cropFinished();

private:
    void setZoom(qreal zoom);
    void resetFraming();
    void useAvatar();
    void setBusy(bool busy);
    void setError(const QString &error);

    QByteArray m_data;
    SaveAction m_save;
    AvatarCropGeometry m_geometry;
    bool m_busy = false;
    QString m_error;

    QWidget *m_content = nullptr;
    AvatarCropViewport *m_viewport = nullptr;
    AvatarZoomSlider *m_slider = nullptr;
    EditorFooter *m_footer = nullptr;
};
