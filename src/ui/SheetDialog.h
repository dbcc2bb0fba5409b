#pragma once

#include "ui/KeptFocus.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSize>

#include <optional>

class SheetPresentation;

struct SheetDialogMetrics {
    // The least room kept between a sheet and the edges of its window.
    int windowMargin = 16;
    // The least height the scrolling body of a shrunk sheet keeps.
    int minimumBodyHeight = 72;
};

// A sheet: a window-modal dialog on the page background, deleted when it
// closes. It has no title bar of its own: it sits centred on its window,
// which is dimmed while it shows (a sheet opened from a sheet stacks over
// that sheet). Open it with open(), never exec(): no nested event loops. While
// not dismissible (its work is running) neither Escape, reject() nor the
// window's close button closes it; accept() still does.
//
// A sheet never runs past its window: when the window is smaller than the
// size the sheet asks for, the sheet shrinks to fit and its body (what lies
// between its header and its action bar) scrolls. When it opens, its first
// field in reading order has the focus and is scrolled into view (without a
// field, its default button, see setDefaultButton, else the sheet itself, so
// that no button the user did not choose answers a Return), Tab follows the
// reading order (also through controls added while it shows), a control
// the keyboard moves to is scrolled into view, and its
// window title names it (the title of its header unless it sets one). When
// it closes, the focus goes back to the control that opened it (or the one
// built in its place, found by its focus key), or, when that is gone or
// hidden, to the control that came after it in its part of the page, else to
// that part's first control; never out of the page into the sidebar beside
// it unless the user put it there.
class SheetDialog : public QDialog {
    Q_OBJECT

public:
    explicit SheetDialog(QWidget *parent = nullptr);
    ~SheetDialog() override;

    [[nodiscard]] static const SheetDialogMetrics &sheetMetrics();

    [[nodiscard]] bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // A sheet read from its top (a record's details, whose one field comes
    // last) opens there rather than on its first field.
    void setOpensOnFirstField(bool opens) { m_opensOnFirstField = opens; }

    void reject() override;
    void setVisible(bool visible) override;

    // The size the sheet asks for, before it is fitted into its window.
    [[nodiscard]] QSize requestedSize() const { return m_requested; }
    // The largest size the sheet's window leaves it; invalid without a window.
    [[nodiscard]] QSize room() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Fixes the sheet at `width` and as tall as its layout's content at that
    // width, wrapped texts included.
    void fitHeightToContent(int width);

private:
    void prepare();
    void scrollBody();
    void fitIntoWindow();
    void nameWindow();
    // Brings the control the keyboard moved to into view in the scrolling
    // body.
    void revealFocus(QWidget *focused);
    // Its first field, else its default button, else the control its own
    // code `placed` the focus on, else the sheet itself.
    void focusWhereItOpens(QWidget *placed);
    // Remembers the control the sheet was opened from and those after it.
    void rememberOpener();
    void returnFocus();

    bool m_dismissible = true;
    bool m_opensOnFirstField = true;
    bool m_prepared = false;
    bool m_fitting = false;
    // The width a sheet as tall as its content was measured at; 0 for one of
    // a set size.
    int m_fitWidth = 0;
    QSize m_requested;
    QPointer<QWidget> m_window;
    // Where the focus goes back to when the sheet closes: the control that
    // opened it, then the controls that followed it in the Tab chain.
    QList<QPointer<QWidget>> m_returnFocus;
    // The window's focus widget when the sheet opened: one that differs at
    // closing was placed by the sheet's owner, which then decides.
    QPointer<QWidget> m_hostFocusAtOpen;
    // The parents of the control that opened the sheet, nearest first, up to
    // its window: where the focus goes when that control is gone.
    QList<QPointer<QWidget>> m_openerAncestors;
    // The control that opened it as the screen keys it, to find it again
    // when the screen was built anew under the sheet.
    KeptFocus m_keptOpener;
    // Being fitted into its window as it opens, before it is mapped.
    bool m_openingFit = false;
    // The size it was fitted to before it showed, which it hears of only as
    // it shows.
    std::optional<QSize> m_fittedWhileHidden;
    SheetPresentation *m_presentation;
};
