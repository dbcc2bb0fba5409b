#pragma once

#include "budgets/BudgetDrafts.h"
#include "ui/AnimationEffects.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class PaletteLabel;
class QVBoxLayout;

// The "分批" tab: the planned batches of a batched budget, with adding and
// removing several at once. Never leaves fewer than two batches.
class BatchPlansEditor : public QWidget {
    Q_OBJECT

public:
    static inline const QString keepTwo = QStringLiteral("分批预算至少保留两个批次");

    BatchPlansEditor(QList<BatchPlan> &batches, bool showsErrors, QWidget *parent = nullptr);

    void addBatch();
    void setRemoving(bool removing);
    [[nodiscard]] bool selectionIsFull() const;
    void removeSelectedBatches();
    [[nodiscard]] bool isRemoving() const { return m_removing; }
    [[nodiscard]] const QSet<QUuid> &selectedIDs() const { return m_selected; }

signals:
    void edited();

private:
    void rebuild();
    void refreshSelection();
    void confirmRemoval();

    QList<BatchPlan> &m_batches;
    bool m_showsErrors;
    bool m_removing = false;
    QSet<QUuid> m_selected;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<PaletteLabel> m_selectedCount;
    QPointer<QWidget> m_removeSelected;
    QList<std::pair<QUuid, QPointer<QWidget>>> m_controls;
    MotionKey<bool> m_removingLook;
};
