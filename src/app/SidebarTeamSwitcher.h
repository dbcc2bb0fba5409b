#pragma once

#include "model/CloudTeam.h"
#include "ui/PaintedButton.h"

#include <QList>
#include <QString>

#include <optional>

class QMenu;
class ProgressSpinner;

struct SidebarTeamSwitcherMetrics {
    int padding = 12;
    int spacing = 10;
    qreal cornerRadius = 10;
    qreal borderWidth = 1;
    int iconFrame = 22;
    int teamSymbolSize = 17;
    int namePixelSize = 13;
    int chevronSize = 10;
    qreal disabledOpacity = 0.4;
};

// The drop-down in the sidebar header: the current team on its face, and a
// menu of the user's teams, "创建团队" and "输入邀请码". It only offers the
// choices; the window switches teams and opens the sheets.
class SidebarTeamSwitcher : public PaintedButton {
    Q_OBJECT

public:
    explicit SidebarTeamSwitcher(QWidget *parent = nullptr);

    [[nodiscard]] static const SidebarTeamSwitcherMetrics &metrics();

    struct State {
        QString name;
        std::optional<QString> teamID;
        QList<CloudTeamSummary> teams;
        bool switching = false;
        bool enabled = false;

        friend bool operator==(const State &, const State &) = default;
    };
    void setState(const State &state);
    [[nodiscard]] const State &state() const { return m_state; }

    // The text on the face: "正在切换…" while a switch runs, else the name.
    [[nodiscard]] QString faceText() const;
    // A team's menu title: its name (with "&" doubled so that it is never
    // read as a shortcut) and the mark of a pending or refused membership.
    [[nodiscard]] static QString menuTitle(const CloudTeamSummary &team);
    // The menu as it would open now; the caller owns it.
    [[nodiscard]] QMenu *buildMenu(QWidget *parent = nullptr);
    // The menu currently open, if any.
    [[nodiscard]] QMenu *openMenu() const { return m_menu; }

    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void select(const QString &teamID);
    void create();
    void apply();

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    [[nodiscard]] QPainterPath hitShape() const override;

private:
    void applyState();
    void showMenu();
    void layoutSpinner();
    [[nodiscard]] QFont nameFont() const;

    State m_state;
    ProgressSpinner *m_spinner = nullptr;
    QMenu *m_menu = nullptr;
};
