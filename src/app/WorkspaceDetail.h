#pragma once

#include "store/WorkspacePage.h"
#include "ui/KeptFocus.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class ScrollablePage;
class WorkspaceStore;

struct WorkspaceDetailMetrics {
    int loadingPadding = 60;
    int loadingSpacing = 10;
    int loadingPixelSize = 13;
};

// The right-hand column of the workspace window for one page. While the
// workspace is not ready for the page it shows the page heading with the
// loading text, the personnel screen (no active team) or the failure view
// with "重试"; when ready, the page's screen. Screens that lay themselves out
// over the whole column get it to themselves; the others sit in one shared
// scrolling body.
//
// The column keeps the keyboard for its page: a control that holds it and is
// built anew (a store change, a sheet's work) hands it to its new self, or,
// when it is gone for good, to the control that now stands in its place; a
// control disabled for a while keeps it. It never goes down the Tab chain
// to the sidebar, nor to nothing, for that.
class WorkspaceDetail : public QWidget {
    Q_OBJECT

public:
    // What the column shows now.
    enum class Shows {
        screen,               // a screen that fills the column
        pageBody,             // the page in the scrolling body
        developerUnavailable, // "无开发者权限"
        loading,
        personnel, // loaded, but without an active team
        loadFailed,
    };
    Q_ENUM(Shows)

    WorkspaceDetail(WorkspaceStore *store, WorkspacePage page, QWidget *parent = nullptr);
    ~WorkspaceDetail() override;

    [[nodiscard]] static const WorkspaceDetailMetrics &metrics();

    [[nodiscard]] WorkspacePage page() const { return m_page; }
    [[nodiscard]] Shows shows() const { return m_shows; }
    // The scrolling body, when the column shows one.
    [[nodiscard]] ScrollablePage *scrollingBody() const { return m_body; }

    // Loads the workspace again after a failed load.
    QCoro::Task<> retry();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void noteFocus(QWidget *old, QWidget *now);
    void watch(QWidget *control);
    // Schedules the restore, the ring showing as `shows` says, else as it
    // did.
    void focusLost(std::optional<bool> shows = std::nullopt);
    // Puts the keyboard back on the page's control, unless it was placed
    // meanwhile.
    void restoreFocus(bool shows);
    [[nodiscard]] Shows decide() const;
    void refresh();
    void rebuild();
    // The screen of a page that fills the column, when that screen exists.
    [[nodiscard]] QWidget *makeColumnScreen();
    QWidget *makeHeading();
    void fillBody(ScrollablePage *page);

    QPointer<WorkspaceStore> m_store;
    WorkspacePage m_page;
    Shows m_shows = Shows::loading;
    bool m_built = false;
    QWidget *m_content = nullptr;
    ScrollablePage *m_body = nullptr;

    // The control of the page that had the keyboard last, and where it
    // stood: its place among the page's controls, and whether it showed.
    QPointer<QWidget> m_focused;
    KeptFocus m_kept;
    qsizetype m_keptIndex = -1;
    bool m_keptShows = false;
    // The keyboard was last in this column (also while a sheet over the
    // page has it).
    bool m_holds = false;
    bool m_restorePending = false;
    bool m_restoreShows = false;
};
