#pragma once

#include "ui/CalendarPanelModel.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

class Animation;
class AppCalendarPanel;
class DatePickerPopup;

// The one date field of the app: a field-like button showing the value in
// Hong Kong time that opens the calendar panel in a popover below it, its
// arrow on the field's bottom edge (over it where the window has no room
// below). Every
// opening starts afresh from the current value. The value belongs to the
// caller, who sets it with setSelection; selectionChanged reports every
// change, whether set by the caller or picked in the panel.
class AppDatePicker : public QAbstractButton {
    Q_OBJECT

public:
    AppDatePicker(const QString &title, const Date &selection,
                  std::optional<CalendarRange> range = std::nullopt, bool includesTime = false,
                  QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] Date selection() const { return m_selection; }
    void setSelection(const Date &selection);
    [[nodiscard]] const std::optional<CalendarRange> &range() const { return m_range; }
    void setRange(std::optional<CalendarRange> range);
    [[nodiscard]] bool includesTime() const { return m_includesTime; }

    // The button's text: the formatted Hong Kong date, and with a time of
    // day two spaces and "HH:mm".
    [[nodiscard]] QString displayText() const;
    [[nodiscard]] static QString displayText(const Date &selection, bool includesTime);

    [[nodiscard]] bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // The open popup's panel, or null while closed.
    [[nodiscard]] AppCalendarPanel *panel() const { return m_panel; }
    // How far the field shows itself open (0 to 1): the ring, the symbol's
    // colour and the chevron's turn follow it.
    [[nodiscard]] qreal openLevel() const;

    // Set by a surrounding form whose validation failed: red field border.
    void setFieldHasError(bool hasError);
    [[nodiscard]] bool fieldHasError() const { return m_fieldHasError; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The open popover, or null while closed.
    [[nodiscard]] QWidget *popup() const;
    // Where the open popover's arrow points, on the screen: at the middle of
    // the field's bottom edge, or of its top edge for a popover over it.
    [[nodiscard]] QPointF popupArrowTip() const;
    [[nodiscard]] bool popupOpensAbove() const;

signals:
    void selectionChanged(const Date &selection);
    void openChanged(bool open);

protected:
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showPopup();
    void closePopup();

    QString m_title;
    Date m_selection;
    std::optional<CalendarRange> m_range;
    bool m_includesTime = false;
    bool m_open = false;
    // Whether the field's focus shows: focus that came by the keyboard does,
    // focus a click gave does not, and focus handed back by the closing
    // popover keeps what it showed.
    bool m_focusShown = false;
    bool m_fieldHasError = false;

    QPointer<DatePickerPopup> m_popup;
    QPointer<AppCalendarPanel> m_panel;
    Animation *m_openMotion = nullptr;
};
