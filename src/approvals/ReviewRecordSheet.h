#pragma once

#include "model/ClaimAttachment.h"
#include "model/ReviewRecord.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppButton;
class ClaimStatusBadge;
class PaletteLabel;
class QHBoxLayout;
class WorkspaceStore;

struct ReviewRecordPanelsArguments {
    QPointer<WorkspaceStore> store;
    ReviewRecord record;
    bool showsReceiptInline = false;
    // Runs before the claim panels navigate away.
    std::function<void()> leaving;
    std::function<void(const ClaimAttachment &)> preview;
};

// One review decision as it was taken: "审核记录" with the time, the
// decision and the claim's present status, then the claim's panels frozen
// at review time. Only the present status follows the store.
class ReviewRecordPanels : public QWidget {
    Q_OBJECT

public:
    explicit ReviewRecordPanels(ReviewRecordPanelsArguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] const ReviewRecord &record() const { return m_arguments.record; }
    // The present status's badge, or "报销单已被删除" when the claim is gone.
    [[nodiscard]] ClaimStatusBadge *currentStatusBadge() const { return m_currentBadge; }
    [[nodiscard]] PaletteLabel *deletedLabel() const { return m_deleted; }

private:
    void refreshCurrentStatus();

    ReviewRecordPanelsArguments m_arguments;
    ClaimStatusBadge *m_currentBadge = nullptr;
    PaletteLabel *m_deleted = nullptr;
};

struct ReviewRecordSheetMetrics {
    QSize sheetSize{760, 780};
    int padding = 24;
    int spacing = 24;
};

// The record panels in a sheet with "关闭".
class ReviewRecordSheet : public SheetDialog {
    Q_OBJECT

public:
    ReviewRecordSheet(WorkspaceStore *store, const ReviewRecord &record, QWidget *parent = nullptr);

    static ReviewRecordSheet *present(WorkspaceStore *store, const ReviewRecord &record,
                                      QWidget *parent);
    [[nodiscard]] static const ReviewRecordSheetMetrics &metrics();

    [[nodiscard]] const ReviewRecord &record() const { return m_record; }
    [[nodiscard]] ReviewRecordPanels *panels() const { return m_panels; }
    [[nodiscard]] AppButton *closeButton() const { return m_close; }

private:
    QPointer<WorkspaceStore> m_store;
    ReviewRecord m_record;
    ReviewRecordPanels *m_panels = nullptr;
    AppButton *m_close = nullptr;
};
