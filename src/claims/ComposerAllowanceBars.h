#pragma once

#include "model/Budget.h"
#include "model/Decimal.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class WorkspaceStore;

struct ComposerAllowanceBarsMetrics {
    int spacing = 14;
    int barSpacing = 10;
    int figurePixelSize = 12;
    int titlePixelSize = 14;
    int legendSpacing = 12;
    int swatchSpacing = 6;
    qreal barHeight = 12;
};

// One member's allowance in one budget as the composer shows it beside the
// claim in hand: the personal bar (when the member is capped), the budget
// group's bar (when the group caps the member), else a no-cap line; each
// with approved, in-review and this claim's amounts against the cap and what
// remains. It reads the store and recomputes when the store changes.
class ComposerAllowanceBars : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        Budget budget;
        // Whose allowance; none is the signed-in member.
        std::optional<QString> username;
        // The claim being edited, left out of the in-review sums.
        std::optional<QUuid> excluding;
        Decimal pending;
        QString pendingLabel;
        bool blocksSubmission = true;
    };

    ComposerAllowanceBars(WorkspaceStore *store, Arguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const ComposerAllowanceBarsMetrics &metrics();
    void setPending(const Decimal &pending);
    // The status texts shown, top to bottom.
    [[nodiscard]] QStringList statusTexts() const { return m_statusTexts; }

private:
    struct Bar {
        QString title;
        bool isGroup = false;
        Decimal used;
        std::optional<Decimal> limit;
        bool unlimited = false;
        Decimal waiting;
    };
    void rebuild();
    QWidget *makeBar(const Bar &bar);

    QPointer<WorkspaceStore> m_store;
    Arguments m_arguments;
    QVBoxLayout *m_layout;
    QStringList m_statusTexts;
};
