#pragma once

#include "store/WorkspacePage.h"

#include <QPointer>
#include <QWidget>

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

    [[nodiscard]] static const WorkspaceDetailMetrics &metrics();

    [[nodiscard]] WorkspacePage page() const { return m_page; }
    [[nodiscard]] Shows shows() const { return m_shows; }
    // The scrolling body, when the column shows one.
    [[nodiscard]] ScrollablePage *scrollingBody() const { return m_body; }

    // Loads the workspace again after a failed load.
    QCoro::Task<> retry();

private:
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
};
