/*
 * Lets the user pick a group of candidate claims whose HKD total meets a target under a chosen
 * rule, then hands the chosen ids to the Choose callback. Editing the target, the upper bound or
 * the rule goes through a setter that drops any earlier result. startAmountMatch checks the inputs
 * and then starts runSearch, which runs findAmountCombinations on a one-thread pool. The sheet and
 * the worker share one std::stop_source, held in m_work, and the worker keeps only its token. Each
 * refresh rebuilds the result panel from m_result and m_selectedSolution, and confirm reports the
 * selected combination before the sheet closes.
 */
#include "reporting/AmountMatchSheet.h"

#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "ui/AppButton.h"
#include "ui/ChoiceMenu.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ProgressSpinner.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

const QString targetTitle = QStringLiteral("目标金额（港元）");
const QString lowerTitle = QStringLiteral("最低金额（港元）");
const QString upperTitle = QStringLiteral("最高金额（港元）");

// Adds every claim's hkdAmount as a Decimal, starting from a default-constructed Decimal, which is
// what an empty list returns.
Decimal totalOf(const QList<Claim> &claims)
{
    Decimal total;
    for (const Claim &claim : claims)
        total += claim.hkdAmount();
    return total;
}

// A label in the secondary text colour, used for the explanatory notes under the controls.
PaletteLabel *caption(const QString &text, int pixelSize)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText), uiFont(pixelSize));
}

// Amounts in a column: the monospaced face keeps their digits aligned.
QFont figureFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

AmountMatchSheet *AmountMatchSheet::present(QWidget *parent, QList<Claim> candidates,
                                            const QString &target, Choose choose)
{
    auto *sheet = new AmountMatchSheet(std::move(candidates), target, std::move(choose), parent);
    sheet->open();
    return sheet;
}

// Has one thread, so searches run one at a time in the order they were started. A new search waits
// until any earlier, cancelled search returns. The worker checks its stop token before each claim,
// so that wait is short.
QThreadPool &AmountMatchSheet::searchQueue()
{
    static QThreadPool *queue = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *queue;
}

// One shared instance, built on first use and reused by every sheet.
const AmountMatchSheetMetrics &AmountMatchSheet::metrics()
{
    static const AmountMatchSheetMetrics m;
    return m;
}

// Trims the text, then accepts only digits with an optional point followed by one or two digits.
// For example, "12.5" and " 7 " pass, but "12.", ".5", "-1", "1,000" and "12.345" do not. No sign
// is allowed, so a parsed value is never negative.
std::optional<Decimal> AmountMatchSheet::parseMatchAmount(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]{1,2})?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return Decimal::fromString(trimmed);
}

// Builds the header, the target panel and the footer, wires the controls to the setters, and
// refreshes once. That first refresh hides the upper field unless the rule is range, and shows no
// result panel.
AmountMatchSheet::AmountMatchSheet(QList<Claim> candidates, const QString &target, Choose choose,
                                   QWidget *parent)
    : SheetDialog(parent)
    , m_candidates(std::move(candidates))
    , m_choose(std::move(choose))
    , m_target(target)
{
    const AmountMatchSheetMetrics &m = metrics();
    const QString title = QStringLiteral("按金额挑选报销单");
    setWindowTitle(title);
    setAccessibleName(title);
    setFixedSize(m.width, m.height);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    EditorHeaderArguments header;
    header.title = title;
    header.subtitle = QStringLiteral("从当前筛选出的 ") + QString::number(m_candidates.size()) +
                      QStringLiteral(" 张报销单中挑选，合计 ") + formatHKD(totalOf(m_candidates));
    column->addWidget(new EditorHeader(header, this));

    auto *page = new ScrollablePage(this);
    // Relies on the scrollable column's layout being a QVBoxLayout. refreshResult inserts its
    // panel into this layout.
    m_pageLayout = static_cast<QVBoxLayout *>(page->column()->layout());
    m_pageLayout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    m_pageLayout->setSpacing(m.spacing);

    auto *targetPanel = new Panel(QStringLiteral("目标金额"));
    m_targetField = new ProfileField(targetTitle, m_target);
    m_upperField = new ProfileField(upperTitle, m_upper);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(m.fieldSpacing);
    fields->addWidget(m_targetField, 1, Qt::AlignTop);
    fields->addWidget(m_upperField, 1, Qt::AlignTop);
    targetPanel->addLayout(fields);
    targetPanel->addWidget(caption(
        QStringLiteral("选择单笔预算或预算组时，默认使用其总额。每张单据完整计入，不拆分金额。"),
        m.captionPixelSize));

    // Each rule's value and label are both its raw value, so selectionChanged returns text that
    // amountMatchRuleFromRawValue maps back to the rule. Text that maps to no rule is ignored.
    QList<Choice> rules;
    for (AmountMatchRule rule : allAmountMatchRules())
        rules.append({rawValue(rule), rawValue(rule)});
    m_ruleMenu = new ChoiceMenu(QStringLiteral("金额要求"), rules, rawValue(m_rule));
    targetPanel->addWidget(new FormField(QStringLiteral("金额要求"), m_ruleMenu));
    targetPanel->addWidget(caption(
        QStringLiteral("金额同样合适时，优先使用较早的报销单。所有金额按港元折算，精确到港分。"),
        m.captionPixelSize));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.actionSpacing);
    m_spinner = new ProgressSpinner(ProgressSpinner::Size::small);
    m_spinner->setAccessibleName(QStringLiteral("正在查找组合…"));
    m_progressText = caption(QStringLiteral("正在查找组合…"), m.linePixelSize);
    m_stop = new AppButton(QStringLiteral("停止"));
    m_search = new AppButton(QStringLiteral("查找组合"));
    m_search->setSymbol(QStringLiteral("magnifyingglass"));
    actions->addWidget(m_spinner, 0, Qt::AlignVCenter);
    actions->addWidget(m_progressText, 0, Qt::AlignVCenter);
    actions->addWidget(m_stop, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    actions->addWidget(m_search, 0, Qt::AlignVCenter);
    targetPanel->addLayout(actions);
    page->addWidget(targetPanel);
    column->addWidget(page, 1);

    EditorFooterArguments footer;
    footer.buttonTitle = QStringLiteral("选中这组报销单");
    footer.primaryKind = AppButtonKind::primary;
    // Both footer actions end in done(), which cancels any search that is still running.
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        confirm();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);

    // The setters ignore text equal to what they hold, so writing text back into a field cannot
    // loop through textChanged.
    connect(m_targetField, &ProfileField::textChanged, this, &AmountMatchSheet::setTarget);
    connect(m_upperField, &ProfileField::textChanged, this, &AmountMatchSheet::setUpper);
    connect(m_ruleMenu, &ChoiceMenu::selectionChanged, this, [this](const QString &text) {
        if (const auto rule = amountMatchRuleFromRawValue(text))
            setRule(*rule);
    });
    connect(m_search, &AppButton::clicked, this, &AmountMatchSheet::startAmountMatch);
    connect(m_stop, &AppButton::clicked, this, &AmountMatchSheet::stopAmountMatch);

    refreshInputs();
    refreshResult();
}

AmountMatchSheet::~AmountMatchSheet()
{
    // Requesting a stop lets the worker return early. The coroutine's QPointer check then keeps it
    // from touching the destroyed sheet.
    cancelWork();
}

// Returns the claims in m_candidates order rather than combination order. The list is empty when
// there is no result or the index is out of range.
QList<Claim> AmountMatchSheet::selectedClaims() const
{
    if (!m_result || m_selectedSolution < 0 || m_selectedSolution >= m_result->combinations.size())
        return {};
    const QList<QUuid> &ids = m_result->combinations[m_selectedSolution];
    const QSet<QUuid> chosen(ids.cbegin(), ids.cend());
    QList<Claim> claims;
    for (const Claim &claim : m_candidates) {
        if (chosen.contains(claim.id))
            claims.append(claim);
    }
    return claims;
}

void AmountMatchSheet::setTarget(const QString &text)
{
    if (m_target == text)
        return;
    m_target = text;
    if (m_targetField->text() != text)
        m_targetField->setText(text);
    // A new target makes the old combinations meaningless, so the result is dropped and any
    // running search is cancelled.
    resetAmountMatch();
}

void AmountMatchSheet::setUpper(const QString &text)
{
    if (m_upper == text)
        return;
    m_upper = text;
    if (m_upperField->text() != text)
        m_upperField->setText(text);
    resetAmountMatch();
}

void AmountMatchSheet::setRule(AmountMatchRule rule)
{
    if (m_rule == rule)
        return;
    m_rule = rule;
    m_ruleMenu->setSelection(rawValue(rule));
    resetAmountMatch();
}

// Changes only what the result panel shows; the search itself is not repeated.
void AmountMatchSheet::setSelectedSolution(qsizetype index)
{
    if (m_selectedSolution == index)
        return;
    m_selectedSolution = index;
    refreshResult();
}

// request_stop reaches the worker through its token. Clearing m_work also makes runSearch's check
// m_work != work true, so a result that arrives late is discarded.
void AmountMatchSheet::cancelWork()
{
    if (m_work)
        m_work->request_stop();
    m_work.reset();
}

void AmountMatchSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
}

void AmountMatchSheet::stopAmountMatch()
{
    cancelWork();
    m_busy = false;
    refreshInputs();
}

// Leaves no result on screen, so a new search is needed after any input change.
void AmountMatchSheet::resetAmountMatch()
{
    cancelWork();
    m_busy = false;
    m_result.reset();
    m_selectedSolution = 0;
    refreshInputs();
    refreshResult();
}

// Checks run in this order: the target must parse, be above zero and convert to cents. Then, for
// range only, the upper amount must parse, be at least the target and convert. Then every
// candidate must convert. For example, target "0" fails at the first check, and "100.5" becomes
// 10050 cents.
void AmountMatchSheet::startAmountMatch()
{
    if (m_busy || m_candidates.isEmpty())
        return;
    const std::optional<Decimal> target = parseMatchAmount(m_target);
    const std::optional<std::int64_t> targetCents =
        target ? AmountMatch::hkdCents(*target) : std::nullopt;
    if (!target || *target <= Decimal(0) || !targetCents) {
        setError(targetError);
        return;
    }
    const std::optional<Decimal> upper = parseMatchAmount(m_upper);
    const std::optional<std::int64_t> upperCents =
        upper ? AmountMatch::hkdCents(*upper) : std::nullopt;
    if (m_rule == AmountMatchRule::range && (!upper || *upper < *target || !upperCents)) {
        setError(upperError);
        return;
    }
    // findAmountCombinations skips claims without cents, so a candidate that fails here would
    // otherwise be left out silently.
    for (const Claim &claim : m_candidates) {
        if (!AmountMatch::hkdCents(claim.hkdAmount())) {
            setError(candidateError);
            return;
        }
    }

    setError(QString());
    m_result.reset();
    m_selectedSolution = 0;
    m_busy = true;
    // A new stop_source for each search. Comparing it with m_work tells runSearch whether its
    // search is still the current one.
    auto work = std::make_shared<std::stop_source>();
    m_work = work;
    refreshInputs();
    refreshResult();
    // Not awaited: the coroutine returns to this caller at its first co_await and finishes later
    // on the event loop.
    runSearch(work, *targetCents, upperCents.value_or(0));
}

QCoro::Task<> AmountMatchSheet::runSearch(std::shared_ptr<std::stop_source> work,
                                          std::int64_t target, std::int64_t upper)
{
    // The coroutine can resume after the sheet is destroyed, so it keeps a QPointer rather than
    // trusting this.
    const QPointer<AmountMatchSheet> self(this);
    // The lambda copies the candidates and the rule, so the worker reads no sheet member while the
    // user keeps editing.
    QFuture<std::optional<ExportMatchResult>> search =
        QtConcurrent::run(&searchQueue(),
                          [claims = m_candidates, target, upper, rule = m_rule,
                           stop = work->get_token()]() -> std::optional<ExportMatchResult> {
                              auto outcome =
                                  findAmountCombinations(claims, target, upper, rule, stop);
                              if (!outcome)
                                  return std::nullopt;
                              return std::move(outcome).value();
                          });
    // A search that ended before this point is taken at once.
    std::optional<ExportMatchResult> outcome = co_await search;
    // Stopped, reset or closed meanwhile: whoever cancelled has set the state.
    if (!self || work->stop_requested() || m_work != work)
        co_return;
    m_busy = false;
    // An empty outcome means findAmountCombinations returned AmountMatchCancelled.
    if (outcome) {
        m_result = std::move(outcome);
        m_selectedSolution = 0;
    } else {
        setError(stoppedError);
    }
    refreshInputs();
    refreshResult();
    // Emitted only when a search's outcome was taken, never after a stop, reset or close.
    emit searchFinished();
}

// Refuses to close with nothing chosen. When an empty combination is selected, this shows the same
// error.
void AmountMatchSheet::confirm()
{
    const QList<Claim> claims = selectedClaims();
    if (claims.isEmpty()) {
        setError(nothingChosenError);
        return;
    }
    QSet<QUuid> ids;
    for (const Claim &claim : claims)
        ids.insert(claim.id);
    // Cancels before the callback, because the callback may close or delete the sheet.
    cancelWork();
    const QPointer<AmountMatchSheet> self(this);
    if (m_choose)
        m_choose(ids);
    // m_choose may have destroyed the sheet; accept() runs only if it still exists.
    if (self)
        accept();
}

// accept and reject both end here, so every way of closing stops the search and clears the busy
// state.
void AmountMatchSheet::done(int result)
{
    cancelWork();
    m_busy = false;
    SheetDialog::done(result);
}

void AmountMatchSheet::refreshInputs()
{
    // Under the range rule the target field is retitled as the lower bound and the upper field is
    // shown. The busy flag shows the spinner, the progress text and the Stop button.
    const bool range = m_rule == AmountMatchRule::range;
    const QString title = range ? lowerTitle : targetTitle;
    m_targetField->setTitle(title);
    m_targetField->textField()->setAccessibleName(title);
    m_upperField->setVisible(range);
    m_spinner->setVisible(m_busy);
    m_progressText->setVisible(m_busy);
    m_stop->setVisible(m_busy);
    DisabledFocus::setBusyEnabled(m_search, m_busy, !m_candidates.isEmpty());
}

// Rebuilds the result panel from scratch each time.
void AmountMatchSheet::refreshResult()
{
    const AmountMatchSheetMetrics &m = metrics();
    if (m_resultPanel) {
        m_pageLayout->removeWidget(m_resultPanel);
        m_resultPanel->hide();
        // Deleted later rather than now, because this can run from selectionChanged of the
        // solution menu, a child of this panel. Deleting it at once would destroy the sender
        // mid-signal.
        m_resultPanel->deleteLater();
        m_resultPanel = nullptr;
        m_solutionMenu = nullptr;
    }
    if (!m_result)
        return;

    // A non-exhaustive result means applyCap pruned states, so the title does not claim the best
    // answer.
    auto *panel = new Panel(m_result->exhaustive ? QStringLiteral("匹配结果")
                                                 : QStringLiteral("当前找到的最佳方案"));
    if (m_result->combinations.isEmpty()) {
        panel->addWidget(new PaletteLabel(
            m_result->exhaustive
                ? QStringLiteral("没有找到满足金额要求的组合。请调整金额要求或筛选条件。")
                : QStringLiteral("在本次搜索范围内没有找到组合，可以减少筛选后的单据数量后重试。"),
            roleColor(PaletteRole::primaryText), uiFont(m.linePixelSize)));
        // Offered only under the exact rule. setRule resets the result, so the user must search
        // again.
        if (m_rule == AmountMatchRule::exact) {
            auto *nearest = new AppButton(QStringLiteral("改为查找最接近目标金额"));
            connect(nearest, &AppButton::clicked, this,
                    [this] { setRule(AmountMatchRule::nearest); });
            auto *row = new QHBoxLayout;
            row->addWidget(nearest);
            row->addStretch(1);
            panel->addLayout(row);
        }
    } else {
        const QList<Claim> claims = selectedClaims();
        // Totals the Decimal amounts of the selected claims, not the cents the search used.
        const Decimal total = totalOf(claims);
        auto *figure =
            new PaletteLabel(formatHKD(total), roleColor(PaletteRole::primaryText),
                             uiFont(m.totalPixelSize, QFont::DemiBold), TextWrap::singleLine);
        panel->addWidget(figure);

        QString line = QString::number(claims.size()) + QStringLiteral(" 张报销单");
        // Compared only when the target text parses. Under range, m_target is the lower bound, so
        // the line compares with that.
        if (const auto target = parseMatchAmount(m_target)) {
            if (total == *target)
                line += QStringLiteral("，与目标金额一致");
            else if (total < *target)
                line += QStringLiteral("，低于目标 ") + formatHKD(*target - total);
            else
                line += QStringLiteral("，高于目标 ") + formatHKD(total - *target);
        }
        auto *comparison = new PaletteLabel(line, roleColor(PaletteRole::accent),
                                            uiFont(m.linePixelSize, QFont::Medium));
        panel->addWidget(comparison);
        if (!m_result->exhaustive)
            panel->addWidget(caption(QStringLiteral("单据组合较多，已限制搜索规模，当前结果尚未证"
                                                    "明为全局最优。"),
                                     m.captionPixelSize));

        // Each option's value is its index as text, which setSelectedSolution gets back through
        // toLongLong.
        if (m_result->combinations.size() > 1) {
            QList<Choice> solutions;
            for (qsizetype i = 0; i < m_result->combinations.size(); ++i) {
                const QList<QUuid> &ids = m_result->combinations[i];
                const QSet<QUuid> chosen(ids.cbegin(), ids.cend());
                Decimal sum;
                for (const Claim &claim : m_candidates) {
                    if (chosen.contains(claim.id))
                        sum += claim.hkdAmount();
                }
                solutions.append({QString::number(i),
                                  QStringLiteral("方案 ") + QString::number(i + 1) +
                                      QStringLiteral("：") + formatHKD(sum) + QStringLiteral("（") +
                                      QString::number(ids.size()) + QStringLiteral(" 张）")});
            }
            auto *menu = new ChoiceMenu(QStringLiteral("其他方案"), solutions,
                                        QString::number(m_selectedSolution));
            connect(menu, &ChoiceMenu::selectionChanged, this,
                    [this](const QString &value) { setSelectedSolution(value.toLongLong()); });
            m_solutionMenu = menu;
            panel->addWidget(new FormField(QStringLiteral("其他方案"), menu));
        }

        auto *rows = new QVBoxLayout;
        rows->setSpacing(m.rowSpacing);
        for (const Claim &claim : claims) {
            auto *row = new QHBoxLayout;
            row->addWidget(new PaletteLabel(fullName(claim.payee) + QStringLiteral("：") +
                                                resolvedCategory(claim),
                                            roleColor(PaletteRole::primaryText),
                                            uiFont(m.rowPixelSize), TextWrap::singleLine),
                           1);
            row->addWidget(new PaletteLabel(formatHKD(claim.hkdAmount()),
                                            roleColor(PaletteRole::primaryText),
                                            figureFont(m.rowPixelSize), TextWrap::singleLine));
            rows->addLayout(row);
        }
        panel->addLayout(rows);
    }
    m_resultPanel = panel;
    // Inserted at index 1 of the page layout, so the result follows the first item rather than
    // trailing at the end.
    m_pageLayout->insertWidget(1, panel);
    // Shown now rather than on the layout's next pass, so that what the sheet
    // shows and its state never disagree.
    panel->show();
}
