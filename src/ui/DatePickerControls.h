#pragma once

#include "ui/DatePickerStyle.h"
#include "ui/InteractiveSurface.h"

#include <QWidget>

// The buttons of the calendar panel and the time row that paint their own
// face: each is a shared InteractiveSurface (its hover, press, focus and
// disabled looks), holding the picker's own content. The links and push
// buttons of the picker are the shared TextLink and AppButton.

// A symbol alone: the page buttons of the panel and the time steppers.
class PickerGlyphButton : public InteractiveSurface {
public:
    PickerGlyphButton(DatePickerGlyphs::Chevron chevron, qreal symbolSize, qreal lineWidth,
                      QColor DatePickerColors::*role, qreal cornerRadius, QSize size,
                      QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DatePickerGlyphs::Chevron m_chevron;
    qreal m_symbolSize;
    qreal m_lineWidth;
    QColor DatePickerColors::*m_role;
    QSize m_size;
};

// One cell of the day, month or year grid. The selected cell is filled with
// the accent and reported as selected; a marked one (today, this month,
// this year) is outlined.
class PickerCellButton : public InteractiveSurface {
public:
    PickerCellButton(qreal cornerRadius, int fontSize, QWidget *parent = nullptr);

    void setCell(const QString &title, bool selected, bool marked, qreal contentOpacity);
    [[nodiscard]] bool isSelectedCell() const { return isSelected(); }
    [[nodiscard]] bool isMarkedCell() const { return m_marked; }
    [[nodiscard]] qreal contentOpacity() const { return m_contentOpacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_fontSize;
    bool m_marked = false;
    qreal m_contentOpacity = 1.0;
};

// The year and month buttons of the panel header: a title and a chevron that
// turns up while its grid is shown.
class PickerHeaderButton : public InteractiveSurface {
public:
    explicit PickerHeaderButton(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setActive(bool active);
    [[nodiscard]] bool isActiveHeader() const { return m_active; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active = false;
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
