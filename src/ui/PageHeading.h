#pragma once

#include "model/PayeeProfile.h"
#include "ui/Headings.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class TextLink;

struct PageHeadingMetrics {
    int rowSpacing = 12;
    int mainSpacing = 16;
    int titleColumnSpacing = 6;
    int titleSymbolSpacing = 10;
    int titlePixelSize = 28;
    int titleSymbolPixelSize = 22;
    int noteSpacing = 6;
    int noteSymbolBox = 14;
    int avatarSize = 56;
    int minimumGap = 16;
    int actionSpacing = 10;
};

// Everything a page heading shows; only what is set is shown.
struct PageHeadingArguments {
    QString title;
    std::optional<QString> backTitle;
    std::optional<QString> actionTitle;
    bool actionDisabled = false;
    std::optional<QKeySequence> actionShortcut;
    std::optional<QString> secondaryActionTitle;
    QList<HeadingNote> notes;
    HeadingTitleStyle titleStyle = HeadingTitleStyle::plain;
    std::optional<PayeeProfile> avatar;
    // Shown before the actions; the heading takes it over.
    QWidget *accessory = nullptr;
    std::function<void()> action;
    std::function<void()> secondaryAction;
    std::function<void()> back;
};

// The heading of a workspace page: an optional back link, then a row of the
// optional avatar, the title with its notes, and at the right the accessory,
// the second action and the main action. The title wraps, never cut off.
class PageHeading : public QWidget {
    Q_OBJECT

public:
    explicit PageHeading(PageHeadingArguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const PageHeadingMetrics &metrics();

    // Rebuilds the heading from new arguments (the old accessory is deleted
    // unless it is passed again).
    void setArguments(PageHeadingArguments arguments);
    [[nodiscard]] const PageHeadingArguments &arguments() const { return m_arguments; }
    // Enables or disables the main action alone.
    void setActionDisabled(bool disabled);

    [[nodiscard]] TextLink *backLink() const { return m_back; }
    [[nodiscard]] AppButton *actionButton() const { return m_action; }
    [[nodiscard]] AppButton *secondaryActionButton() const { return m_secondary; }
    [[nodiscard]] SymbolLabel *titleLine() const { return m_title; }

private:
    void build();

    PageHeadingArguments m_arguments;
    QPointer<QWidget> m_body;
    TextLink *m_back = nullptr;
    AppButton *m_action = nullptr;
    AppButton *m_secondary = nullptr;
    SymbolLabel *m_title = nullptr;
};
