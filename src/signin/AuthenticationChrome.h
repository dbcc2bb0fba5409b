#pragma once

#include <QImage>
#include <QWidget>

class PaletteLabel;
class QPainter;
class QSpacerItem;
class TextLink;

struct AuthenticationIllustrationMetrics {
    int markSize = 96;
    int frameSize = 122;
    qreal shadowOpacity = 0.12;
    qreal shadowBlurRadius = 16;
    qreal shadowOffsetY = 6;
};

// The brand mark above the sign-in card, with a soft accent glow below it.
// Decoration only, so it is no widget: the header paints it into room of its
// own, and assistive technology never meets it as an element.
class AuthenticationIllustration {
public:
    [[nodiscard]] static const AuthenticationIllustrationMetrics &metrics();
    [[nodiscard]] static QSize size();

    // Paints the mark and its glow in the square whose top left is `origin`.
    void paint(QPainter &painter, const QPointF &origin, qreal ratio);

private:
    // The mark and its glow, drawn once per accent colour and pixel ratio.
    [[nodiscard]] QImage rendered(const QColor &accent, qreal ratio);

    QImage m_rendered;
    QColor m_renderedAccent;
    qreal m_renderedRatio = 0;
};

struct AuthenticationHeaderMetrics {
    int spacing = 13;
    int titlePixelSize = 28;
    int subtitlePixelSize = 13;
};

// The illustration, the title and the subtitle above the sign-in card; the
// words change with the mode.
class AuthenticationHeader : public QWidget {
    Q_OBJECT

public:
    explicit AuthenticationHeader(bool registering, QWidget *parent = nullptr);

    [[nodiscard]] static const AuthenticationHeaderMetrics &metrics();
    [[nodiscard]] static QString title(bool registering);
    [[nodiscard]] static QString subtitle(bool registering);

    void setRegistering(bool registering);
    [[nodiscard]] PaletteLabel *titleLabel() const { return m_title; }
    [[nodiscard]] PaletteLabel *subtitleLabel() const { return m_subtitle; }
    // Where the illustration is painted, in the header's coordinates.
    [[nodiscard]] QRect illustrationRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AuthenticationIllustration m_illustration;
    QSpacerItem *m_illustrationRoom;
    PaletteLabel *m_title;
    PaletteLabel *m_subtitle;
};

struct AuthenticationOptionsMetrics {
    int spacing = 18;
    int topMargin = 3;
    QSize separator{1, 14};
    int linkPixelSize = 13;
};

// The links under the submit button: back to login in registration; in
// login, registration and the guest entry, divided by a short rule.
class AuthenticationOptions : public QWidget {
    Q_OBJECT

public:
    explicit AuthenticationOptions(bool registering, QWidget *parent = nullptr);

    [[nodiscard]] static const AuthenticationOptionsMetrics &metrics();

    void setRegistering(bool registering);
    [[nodiscard]] TextLink *registerLink() const { return m_register; }
    [[nodiscard]] TextLink *loginLink() const { return m_login; }
    [[nodiscard]] TextLink *guestLink() const { return m_guest; }

signals:
    void registerRequested();
    void loginRequested();
    void guestRequested();

private:
    TextLink *m_register;
    TextLink *m_login;
    TextLink *m_guest;
    QWidget *m_separator;
};
