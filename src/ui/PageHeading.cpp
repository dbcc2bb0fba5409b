/*
 * Builds a page's heading as one body widget of rows and buttons, and rebuilds it whole whenever
 * the arguments change. The constructor and setArguments both end in build, which makes a fresh
 * body, fills it from m_arguments, swaps it for the old one and deletes that one later. The click
 * handlers read m_arguments when they run, so callbacks passed later take effect at once. A button
 * that held the keyboard before a rebuild hands it to the one built in its place, ring included,
 * and the accessory is carried from body to body rather than rebuilt.
 */
#include "ui/PageHeading.h"

#include "ui/AppButton.h"
#include "ui/KeptFocus.h"
#include "ui/MemberAvatar.h"
#include "ui/TextLink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

PageHeading::PageHeading(PageHeadingArguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
{
    // The layout must exist before build, which adds each body to layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    build();
}

const PageHeadingMetrics &PageHeading::metrics()
{
    // Built once, on the first call, and shared by every heading.
    static const PageHeadingMetrics m;
    return m;
}

void PageHeading::setArguments(PageHeadingArguments arguments)
{
    // Kept aside before the move so it can be compared with the accessory passed now.
    QWidget *oldAccessory = m_arguments.accessory;
    m_arguments = std::move(arguments);
    // Deleted only when it is not passed again; deleteLater waits for the event loop, so this may
    // run from one of the accessory's own signals.
    if (oldAccessory && oldAccessory != m_arguments.accessory)
        oldAccessory->deleteLater();
    if (m_arguments.accessory)
        m_arguments.accessory->setParent(this);
    build();
}

void PageHeading::setActionDisabled(bool disabled)
{
    // Stored too, so that the next build keeps this state.
    m_arguments.actionDisabled = disabled;
    if (m_action)
        m_action->setEnabled(!disabled);
}

void PageHeading::build()
{
    const PageHeadingMetrics &m = metrics();
    const PageHeadingArguments &a = m_arguments;
    // The accessory outlives the widgets that are rebuilt around it.
    if (a.accessory)
        a.accessory->setParent(this);
    // The keyboard on one of the buttons stays on the button built in its
    // place, also when that one comes disabled (the page keeps it there).
    QWidget *focused = QApplication::focusWidget();
    // Indexes the buttons array near the end of build: 0 back link, 1 second action, 2 main
    // action, -1 when the keyboard is elsewhere or on nothing.
    const int heldButton = !focused                 ? -1
                           : focused == m_back      ? 0
                           : focused == m_secondary ? 1
                           : focused == m_action    ? 2
                                                    : -1;
    // Read through PaintedButton, so a ring shown by Tab is shown again on the new button rather
    // than lost.
    const bool ringShowed =
        heldButton >= 0 && static_cast<const PaintedButton *>(focused)->hasVisibleFocus();
    QWidget *oldBody = m_body;
    // Taken out of the layout now so the new body takes its place; it stays alive until the end of
    // build.
    if (oldBody)
        layout()->removeWidget(oldBody);
    // Cleared so the getters and the focus lookup give null for any button the new arguments leave
    // out.
    m_back = nullptr;
    m_action = nullptr;
    m_secondary = nullptr;

    auto *body = new QWidget(this);
    m_body = body;
    layout()->addWidget(body);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(m.rowSpacing);

    if (a.backTitle) {
        m_back = new TextLink(*a.backTitle, body);
        m_back->setSymbol(QStringLiteral("chevron.left"));
        // Looks the callback up when clicked; an empty one makes the click do nothing.
        connect(m_back, &QAbstractButton::clicked, this, [this] {
            if (m_arguments.back)
                m_arguments.back();
        });
        rows->addWidget(m_back, 0, Qt::AlignLeft);
    }

    auto *main = new QHBoxLayout;
    main->setSpacing(m.mainSpacing);
    rows->addLayout(main);
    if (a.avatar)
        main->addWidget(new MemberAvatar(*a.avatar, m.avatarSize, body), 0, Qt::AlignVCenter);

    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(m.titleColumnSpacing);
    SymbolLabelParts title;
    title.symbol = headingTitleSymbol(a.titleStyle);
    title.text = a.title;
    title.color = headingTitleColor(a.titleStyle);
    title.font = uiFont(m.titlePixelSize, QFont::DemiBold);
    title.symbolExtent = symbolExtent(m.titleSymbolPixelSize);
    title.spacing = m.titleSymbolSpacing;
    m_title = new SymbolLabel(title, body);
    if (title.symbol.isEmpty())
        m_title->symbolView()->hide();
    titleColumn->addWidget(m_title);
    for (const HeadingNote &note : a.notes) {
        SymbolLabelParts parts;
        parts.symbol = note.symbol;
        parts.text = note.text;
        parts.color = note.color;
        parts.font = uiFont(textStyles().caption);
        parts.symbolBoxWidth = m.noteSymbolBox;
        parts.spacing = m.noteSpacing;
        titleColumn->addWidget(new SymbolLabel(parts, body));
    }
    main->addLayout(titleColumn);
    // The spacer takes at least minimumGap and grows, pushing the actions to the right edge.
    main->addSpacerItem(
        new QSpacerItem(m.minimumGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.actionSpacing);
    if (a.accessory) {
        // Moved into the new body from wherever the previous build or setArguments left it.
        a.accessory->setParent(body);
        actions->addWidget(a.accessory, 0, Qt::AlignVCenter);
        a.accessory->show();
    }
    if (a.secondaryActionTitle) {
        m_secondary = new AppButton(*a.secondaryActionTitle, {AppButtonKind::secondary}, body);
        m_secondary->setSymbol(QStringLiteral("plus"));
        connect(m_secondary, &QAbstractButton::clicked, this, [this] {
            if (m_arguments.secondaryAction)
                m_arguments.secondaryAction();
        });
        actions->addWidget(m_secondary, 0, Qt::AlignVCenter);
    }
    if (a.actionTitle) {
        m_action = new AppButton(*a.actionTitle, {AppButtonKind::primary}, body);
        m_action->setSymbol(QStringLiteral("plus"));
        if (a.actionShortcut)
            m_action->setShortcut(*a.actionShortcut);
        connect(m_action, &QAbstractButton::clicked, this, [this] {
            if (m_arguments.action)
                m_arguments.action();
        });
        actions->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    // An empty actions layout is deleted rather than added, so it leaves no mainSpacing gap at the
    // right.
    if (!actions->isEmpty())
        main->addLayout(actions);
    else
        delete actions;

    // Only while the heading is shown, since a hidden widget takes no focus.
    if (heldButton >= 0 && isVisible()) {
        const std::array<QWidget *, 3> buttons{m_back, m_secondary, m_action};
        // Null when the new arguments leave that button out; the keyboard is then not moved.
        if (QWidget *next = buttons.at(size_t(heldButton))) {
            // The new body has not been shown yet, and focus cannot go to a widget inside a hidden
            // one.
            body->show();
            giveFocus(next, ringShowed);
        }
    }
    // Disabled once it holds the keyboard, so that it keeps it.
    if (m_action)
        m_action->setEnabled(!a.actionDisabled);
    if (oldBody) {
        // Deleted later: the rebuild may be asked for from one of its buttons.
        oldBody->hide();
        oldBody->deleteLater();
    }
}
