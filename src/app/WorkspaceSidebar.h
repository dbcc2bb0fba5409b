#pragma once

#include "model/CloudTeam.h"
#include "model/PayeeProfile.h"
#include "store/WorkspacePage.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class InteractiveSurface;
class MemberAvatar;
class PaletteLabel;
class QScrollArea;
class QVBoxLayout;
class SidebarRow;
class SidebarTeamSwitcher;

struct WorkspaceSidebarMetrics {
    int headerSpacing = 30;
    int headerBottomPadding = 24;
    int brandSpacing = 10;
    int brandHorizontalPadding = 24;
    int brandTopPadding = 30;
    int brandMarkSize = 30;
    int productNameSpacing = 1;
    int productNamePixelSize = 15;
    int versionPixelSize = 11;
    qreal versionTracking = 0.2;
    int switcherHorizontalPadding = 14;
    int rowSpacing = 7;
    int listHorizontalPadding = 14;
    int listTopPadding = 2;
    int listBottomPadding = 14;
    int sectionDividerPadding = 12;
    // Where the rows would not all fit (a short window), they close up so that
    // every page stays in sight without scrolling.
    int compactRowSpacing = 2;
    int compactSectionDividerPadding = 5;
    int footerDividerHorizontalPadding = 14;
    int profileOuterPadding = 12;
    int profileInnerPadding = 12;
    int profileSpacing = 12;
    qreal profileCornerRadius = 12;
    int avatarSize = 36;
    int profileNamePixelSize = 13;
    int profileChevronSize = 10;
};

// The left column of the workspace window: the brand row, the team switcher,
// one row per page the user may open (with section dividers, counts and the
// selection dot) and the profile row. It keeps no workspace state: the window
// hands it everything and hears back the user's choices.
class WorkspaceSidebar : public QWidget {
    Q_OBJECT

public:
    struct State {
        PayeeProfile profile;
        QList<WorkspacePage> pages;
        QMap<WorkspacePage, int> badges;
        QString teamName;
        std::optional<QString> teamID;
        QList<CloudTeamSummary> teams;
        bool switchingTeam = false;
        bool canSelectTeam = false;
        // The window's chosen page; may be absent or a page not listed.
        std::optional<WorkspacePage> page;
    };

    explicit WorkspaceSidebar(QWidget *parent = nullptr);

    [[nodiscard]] static const WorkspaceSidebarMetrics &metrics();
    // "1.0.0" unless the application names its version.
    [[nodiscard]] static QString versionText();

    void setState(const State &state);
    [[nodiscard]] const State &state() const { return m_state; }

    // The row of `page`, when it is listed.
    [[nodiscard]] SidebarRow *row(WorkspacePage page) const;
    // How many section dividers the list holds now.
    [[nodiscard]] int sectionDividerCount() const;
    // The pages that a divider precedes, in list order.
    [[nodiscard]] QList<WorkspacePage> pagesAfterDividers() const;
    [[nodiscard]] SidebarTeamSwitcher *teamSwitcher() const { return m_switcher; }
    [[nodiscard]] InteractiveSurface *profileRow() const { return m_profileRow; }
    // Whether the rows are closed up to fit a short sidebar.
    [[nodiscard]] bool isCompact() const { return m_compact; }

signals:
    // A page row was clicked.
    void pageChosen(WorkspacePage page);
    void editProfile();
    void selectTeam(const QString &teamID);
    void createTeam();
    void applyToTeam();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildProfileRow();
    void rebuildRows();
    void chainTabOrder();
    // A click on `row` takes the keyboard along when it rests in the sidebar.
    void takeKeyboardAlong(SidebarRow *row);
    void updateRows();
    void updateProfile();
    // Full-size or compact rows, with the given spacing between them and
    // padding around each section divider.
    void layOutRows(bool compact, int rowSpacing, int dividerPadding);
    // The list's height as laid out now.
    [[nodiscard]] int listHeight() const;
    void fitRows();

    // What the rows were last fitted to: the room, the pages and the rows
    // showing a badge.
    struct FitKey {
        int available = 0;
        QList<WorkspacePage> pages;
        QList<WorkspacePage> badged;
        bool operator==(const FitKey &) const = default;
    };

    State m_state;
    std::optional<FitKey> m_fitted;
    bool m_compact = false;
    QList<QVBoxLayout *> m_dividerLayouts;
    bool m_rowsBuilt = false;
    SidebarTeamSwitcher *m_switcher = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QMap<WorkspacePage, SidebarRow *> m_rows;
    QList<WorkspacePage> m_dividedPages;
    InteractiveSurface *m_profileRow = nullptr;
    MemberAvatar *m_avatar = nullptr;
    PaletteLabel *m_profileName = nullptr;
};
