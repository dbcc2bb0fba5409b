#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

struct SheetPresentationMetrics {
    // How much the window behind an open sheet is darkened.
    qreal lightDim = 0.22;
    qreal darkDim = 0.45;
    qreal borderWidth = 1;
    // How often a sheet that the window system reports elsewhere than where
    // it was put is asked for its place again.
    int placementRetries = 3;
};

// Presents a dialog as a sheet of the window it belongs to: frameless (no
// title bar of its own), centred on that window and kept there when the
// window moves or resizes, with the window dimmed behind it while it shows.
// A sheet opened from another sheet belongs to that sheet, so it stacks over
// it and dims it in turn. The presentation lives as long as its dialog.
class SheetPresentation : public QObject {
    Q_OBJECT

public:
    // Makes `dialog` frameless and attaches it to its parent's window.
    explicit SheetPresentation(QWidget *dialog);

    [[nodiscard]] static const SheetPresentationMetrics &metrics();

    // The window the sheet belongs to: its parent's window.
    [[nodiscard]] QWidget *hostWindow() const;
    // The overlay darkening the host window while the sheet shows.
    [[nodiscard]] QWidget *dimmer() const { return m_dimmer; }

    // Where the sheet goes: centred on the host window, inside the screen.
    [[nodiscard]] QRect target() const;
    // Moves the sheet there. Called as it is shown (before it is mapped), and
    // when it or its window changes size or place.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown();
    void hidden();
    void reported();

    QWidget *m_dialog;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_dimmer;
    // Where the sheet was last put, and how often it has been asked there
    // again since.
    QPoint m_placed;
    int m_corrections = 0;
};

// Paints the hairline border of a frameless sheet, in the palette's border
// colour.
void paintSheetBorder(QWidget *sheet);
