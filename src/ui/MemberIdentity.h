#pragma once

#include "model/PayeeProfile.h"
#include "ui/PaletteLabel.h"

#include <QWidget>

struct MemberIdentityMetrics {
    int avatarSize = 36;
    int spacing = 12;
    int lineSpacing = 4;
    int namePixelSize = 14;
};

// One member: the avatar beside the full name and, under it, "@" and the
// username, each on one line cut off at its end.
class MemberIdentity : public QWidget {
    Q_OBJECT

public:
    explicit MemberIdentity(const PayeeProfile &member, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberIdentityMetrics &metrics();

    [[nodiscard]] const PayeeProfile &member() const { return m_member; }
    [[nodiscard]] PaletteLabel *nameLabel() const { return m_name; }
    [[nodiscard]] PaletteLabel *usernameLabel() const { return m_username; }

private:
    PayeeProfile m_member;
    PaletteLabel *m_name;
    PaletteLabel *m_username;
};

struct MemberSelectionIndicatorMetrics {
    int box = 24;
    // An 18-point check-box symbol covers about 18 pixels.
    int symbolExtent = 18;
};

// A tri-state check-box picture: a minus when mixed, a tick when selected,
// an empty square otherwise, in the caller's colour. Decoration only: the
// control around it speaks to assistive technology.
class MemberSelectionIndicator : public SymbolView {
    Q_OBJECT

public:
    MemberSelectionIndicator(bool selected, bool mixed, ColorSource color,
                             QWidget *parent = nullptr);

    [[nodiscard]] static const MemberSelectionIndicatorMetrics &metrics();
    [[nodiscard]] static QString symbolFor(bool selected, bool mixed);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isMixed() const { return m_mixed; }
    void setState(bool selected, bool mixed);

private:
    bool m_selected;
    bool m_mixed;
};
