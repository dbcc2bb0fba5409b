#pragma once

#include "ui/DatePickerStyle.h"

#include <QAbstractButton>
#include <QWidget>

// Small painted controls of the calendar panel and the time row. They draw
// the clickable-surface, text-link and push-button looks of the app on their
// own, from DatePickerColors, until the shared button styles take over.

// A clickable surface: the subclass paints its content; the surface adds a
// soft accent tint on hover and press and dims itself when disabled.
class PickerSurfaceButton : public QAbstractButton {
public:
    PickerSurfaceButton(qreal cornerRadius, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    virtual void paintContent(QPainter &painter, const DatePickerColors &colors) = 0;
    // Opacity of the whole surface when enabled; disabled surfaces use their own.
    [[nodiscard]] virtual qreal enabledOpacity() const { return 1.0; }
    [[nodiscard]] virtual qreal disabledOpacity() const;

    [[nodiscard]] QRectF surfaceRect() const;
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }

private:
    qreal m_cornerRadius;
};

// A symbol alone: the page buttons of the panel and the time steppers.
class PickerGlyphButton : public PickerSurfaceButton {
public:
    PickerGlyphButton(DatePickerGlyphs::Chevron chevron, qreal symbolSize, qreal lineWidth,
                      QColor DatePickerColors::*role, qreal cornerRadius, QSize size,
                      QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return m_size; }

protected:
    void paintContent(QPainter &painter, const DatePickerColors &colors) override;

private:
    DatePickerGlyphs::Chevron m_chevron;
    qreal m_symbolSize;
    qreal m_lineWidth;
    QColor DatePickerColors::*m_role;
    QSize m_size;
};

// One cell of the day, month or year grid.
class PickerCellButton : public PickerSurfaceButton {
public:
    PickerCellButton(qreal cornerRadius, int fontSize, QWidget *parent = nullptr);

    void setCell(const QString &title, bool selected, bool marked, qreal contentOpacity);
    [[nodiscard]] bool isSelectedCell() const { return m_selected; }
    [[nodiscard]] bool isMarkedCell() const { return m_marked; }
    [[nodiscard]] qreal contentOpacity() const { return m_contentOpacity; }

protected:
    void paintContent(QPainter &painter, const DatePickerColors &colors) override;
    [[nodiscard]] qreal enabledOpacity() const override { return m_contentOpacity; }
    [[nodiscard]] qreal disabledOpacity() const override { return m_contentOpacity; }

private:
    int m_fontSize;
    bool m_selected = false;
    bool m_marked = false;
    qreal m_contentOpacity = 1.0;
};

// The year and month buttons of the panel header: a title and a chevron that
// turns up while its grid is shown.
class PickerHeaderButton : public PickerSurfaceButton {
public:
    explicit PickerHeaderButton(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const DatePickerColors &colors) override;

private:
    bool m_active = false;
};

// A coloured text link that underlines itself on hover.
class PickerLinkButton : public QAbstractButton {
public:
    PickerLinkButton(const QString &text, int fontSize, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// A push button in the primary or secondary look.
class PickerPushButton : public QAbstractButton {
public:
    enum class Kind { Primary, Secondary };
    PickerPushButton(const QString &text, Kind kind, int fontSize, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
};

// A line of text in one colour of the picker.
class PickerLabel : public QWidget {
public:
    PickerLabel(const QString &text, QFont font, QColor DatePickerColors::*role,
                QWidget *parent = nullptr);
    void setText(const QString &text);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor DatePickerColors::*m_role;
};

// A one-pixel horizontal rule.
class PickerDivider : public QWidget {
public:
    explicit PickerDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
