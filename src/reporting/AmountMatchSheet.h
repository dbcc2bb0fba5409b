#pragma once

#include "model/Claim.h"
#include "reporting/AmountMatch.h"
#include "ui/SheetDialog.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AppButton;
class ChoiceMenu;
class EditorFooter;
class FormField;
class Panel;
class PaletteLabel;
class ProfileField;
class ProgressSpinner;
class QThreadPool;
class QVBoxLayout;

struct AmountMatchSheetMetrics {
    int width = 640;
    int height = 700;
    int padding = 24;
    int spacing = 24;
    int fieldSpacing = 20;
    int captionPixelSize = 12;
    int totalPixelSize = 26;
    int linePixelSize = 13;
    int rowPixelSize = 12;
    int rowSpacing = 8;
    int actionSpacing = 8;
};

// Picks, from the claims a batch's report tab offers, a set of whole claims
// whose HKD total meets an amount rule. The search runs off the interface
// thread and is cancelled whenever the user stops it, changes an input or
// closes the sheet; a cancelled search's outcome is dropped.
class AmountMatchSheet : public SheetDialog {
    Q_OBJECT

public:
    using Choose = std::function<void(const QSet<QUuid> &claimIDs)>;

    AmountMatchSheet(QList<Claim> candidates, const QString &target, Choose choose,
                     QWidget *parent = nullptr);
    ~AmountMatchSheet() override;

    // Opens the sheet over `parent`'s window.
    static AmountMatchSheet *present(QWidget *parent, QList<Claim> candidates,
                                     const QString &target, Choose choose);

    [[nodiscard]] static const AmountMatchSheetMetrics &metrics();
    // Where searches run: one at a time, a stopped one ending at its next
    // claim before the next one starts.
    [[nodiscard]] static QThreadPool &searchQueue();

    // Digits with at most two decimals after trimming; nothing else.
    [[nodiscard]] static std::optional<Decimal> parseMatchAmount(const QString &text);

    static inline const QString targetError =
        QStringLiteral("请输入大于 0 的港元金额，最多保留两位小数。");
    static inline const QString upperError =
        QStringLiteral("请输入有效的最高金额，且不能小于最低金额。");
    static inline const QString candidateError =
        QStringLiteral("部分报销单的金额无效，无法计算组合。");
    static inline const QString stoppedError = QStringLiteral("组合计算已停止，请调整条件后重试。");
    static inline const QString nothingChosenError = QStringLiteral("请先查找组合。");

    [[nodiscard]] QString target() const { return m_target; }
    [[nodiscard]] QString upper() const { return m_upper; }
    [[nodiscard]] AmountMatchRule rule() const { return m_rule; }
    [[nodiscard]] const std::optional<ExportMatchResult> &result() const { return m_result; }
    [[nodiscard]] qsizetype selectedSolution() const { return m_selectedSolution; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    // The candidates of the shown combination, in candidate order.
    [[nodiscard]] QList<Claim> selectedClaims() const;

    void setTarget(const QString &text);
    void setUpper(const QString &text);
    void setRule(AmountMatchRule rule);
    void setSelectedSolution(qsizetype index);

    void startAmountMatch();
    void stopAmountMatch();
    void confirm();

    [[nodiscard]] ProfileField *targetField() const { return m_targetField; }
    [[nodiscard]] ProfileField *upperField() const { return m_upperField; }
    [[nodiscard]] ChoiceMenu *ruleMenu() const { return m_ruleMenu; }
    [[nodiscard]] AppButton *searchButton() const { return m_search; }
    [[nodiscard]] AppButton *stopButton() const { return m_stop; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    // The result panel while a result is shown.
    [[nodiscard]] Panel *resultPanel() const { return m_resultPanel; }
    [[nodiscard]] ChoiceMenu *solutionMenu() const { return m_solutionMenu; }

signals:
    // A search ended and its outcome was applied (not when it was cancelled).
    void searchFinished();

protected:
    void done(int result) override;

private:
    QCoro::Task<> runSearch(std::shared_ptr<std::stop_source> work, std::int64_t target,
                            std::int64_t upper);
    void resetAmountMatch();
    void cancelWork();
    void setError(const QString &error);
    void refreshInputs();
    void refreshResult();

    QList<Claim> m_candidates;
    Choose m_choose;

    QString m_target;
    QString m_upper;
    AmountMatchRule m_rule = AmountMatchRule::atMost;
    std::optional<ExportMatchResult> m_result;
    qsizetype m_selectedSolution = 0;
    bool m_busy = false;
    std::shared_ptr<std::stop_source> m_work;
    QString m_error;

    ProfileField *m_targetField = nullptr;
    ProfileField *m_upperField = nullptr;
    ChoiceMenu *m_ruleMenu = nullptr;
    ProgressSpinner *m_spinner = nullptr;
    PaletteLabel *m_progressText = nullptr;
    AppButton *m_stop = nullptr;
    AppButton *m_search = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QPointer<Panel> m_resultPanel;
    QPointer<ChoiceMenu> m_solutionMenu;
    EditorFooter *m_footer = nullptr;
};
