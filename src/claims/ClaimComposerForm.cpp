// The claim composer's form: its panels, fields, sections and buttons.

#include "claims/ClaimComposer.h"

#include "claims/AttachmentCategorySection.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimComposerKeys.h"
#include "claims/CurrencyField.h"
#include "claims/PayeeSummaryRow.h"
#include "model/BudgetRules.h"
#include "model/ClaimValidation.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "signin/ProfileSheet.h"
#include "store/StoreGroupLookup.h"
#include "store/WorkspaceStore.h"
#include "ui/Animation.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppCheckbox.h"
#include "ui/AppDatePicker.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/MonospacedDigits.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ProgressSpinner.h"
#include "ui/ScrollablePage.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using namespace ClaimComposerKeys;

// The description: plain text on the input surface that grows with its
// lines between a lower and an upper count, then scrolls.
class DescriptionField : public QWidget {
public:
    // Insets the layout by the surface padding minus the editor's own inner margin, so text starts
    // where a single-line field's text would. The height is then fitted once, before any typing.
    DescriptionField(int minimumLines, int maximumLines, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_minimumLines(minimumLines)
        , m_maximumLines(maximumLines)
    {
        const InputFieldMetrics &m = InputFieldSurface::metrics();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(
            m.paddingX - m.lineEditInnerMarginX, m.paddingY - m.lineEditInnerMarginY,
            m.paddingX - m.lineEditInnerMarginX, m.paddingY - m.lineEditInnerMarginY);
        // The editor draws no frame, and neither it nor its viewport fills a background. The
        // surface painted by paintEvent shows through. Tab moves focus instead of inserting a tab
        // character.
        m_edit = new QPlainTextEdit(this);
        m_edit->setFrameShape(QFrame::NoFrame);
        m_edit->setFont(uiFont(m.fontPixelSize));
        m_edit->setTabChangesFocus(true);
        m_edit->viewport()->setAutoFillBackground(false);
        m_edit->setAutoFillBackground(false);
        m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_edit);
        // Every content change recounts lines, so the field grows or shrinks as the user types or
        // pastes.
        connect(m_edit->document(), &QTextDocument::contentsChanged, this,
                &DescriptionField::fitHeight);
        fitHeight();
    }

    [[nodiscard]] QPlainTextEdit *edit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Palette colours are checked on each paint, so a theme change reaches the editor's text
        // and placeholder the next time it draws.
        refreshColors();
        QPainter painter(this);
        InputFieldSurface::paint(painter, QRectF(rect()), false,
                                 InputFieldSurface::fieldHasError(this));
    }
    // A new width can rewrap paragraphs into more or fewer lines, so the height is fitted again
    // after the base class handles the resize.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        fitHeight();
    }

private:
    // Copies the editor's palette and returns early when text and placeholder already match the
    // current roles. setPalette is only called when a colour has actually changed. When it is
    // called, the base is also made clear so the surface stays visible.
    void refreshColors()
    {
        QPalette palette = m_edit->palette();
        const QColor text = Palette::color(PaletteRole::primaryText);
        const QColor placeholder = Palette::color(PaletteRole::secondaryText);
        if (palette.color(QPalette::Text) == text &&
            palette.color(QPalette::PlaceholderText) == placeholder)
            return;
        palette.setColor(QPalette::Base, Palette::clear());
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::PlaceholderText, placeholder);
        m_edit->setPalette(palette);
    }

    // Counts visual lines, not paragraphs: each text block adds its wrapped line count, and at
    // least one. Example: blocks wrapping to 3 and 1 lines give 4. With limits 2..6 that stays 4.
    // With lineSpacing 20 and documentMargin 4, inner is 4*20 + 8 + 2 = 90, plus the layout's top
    // and bottom margins.
    void fitHeight()
    {
        const QFontMetrics metrics(m_edit->font());
        int lines = 0;
        // A block without a layout yet counts as one line. An empty block also counts as one
        // through std::max.
        for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        // Below the minimum the box keeps its lower height. Above the maximum it stops growing,
        // and the editor scrolls vertically because only the horizontal bar is turned off.
        lines = std::clamp(lines, m_minimumLines, m_maximumLines);
        const int inner =
            lines * metrics.lineSpacing() + 2 * int(m_edit->document()->documentMargin()) + 2;
        const QMargins margins = layout()->contentsMargins();
        const int height = inner + margins.top() + margins.bottom();
        // setFixedHeight resizes the widget, which calls fitHeight again through resizeEvent.
        // Skipping the call when the height is unchanged ends that cycle.
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    int m_minimumLines;
    int m_maximumLines;
    QPlainTextEdit *m_edit;
};

// "正在处理…" with a spinner, on a rounded card in the middle of the sheet.
class BusyOverlay : public QWidget {
public:
    // The accessible name matches the visible label, so assistive tools announce the same busy
    // text.
    explicit BusyOverlay(QWidget *parent)
        : QWidget(parent)
    {
        const ClaimComposerMetrics &m = ClaimComposer::metrics();
        setAccessibleName(u"正在处理…"_s);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(m.overlayPadding, m.overlayPadding, m.overlayPadding,
                                   m.overlayPadding);
        layout->setSpacing(12);
        layout->addWidget(new ProgressSpinner(ProgressSpinner::Size::regular, this), 0,
                          Qt::AlignHCenter);
        layout->addWidget(new PaletteLabel(u"正在处理…"_s, roleColor(PaletteRole::primaryText),
                                           uiFont(textStyles().body), TextWrap::singleLine, this),
                          0, Qt::AlignHCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Insetting the rect by half a pixel places the 1-pixel border on pixel centres inside the
        // widget, so the stroke is not clipped at the edges.
        const QPainterPath shape =
            Shapes::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                          ClaimComposer::metrics().overlayCornerRadius);
        // The card is filled with the surface colour at 96% opacity, so the form under it shows
        // faintly.
        painter.fillPath(shape, Palette::withOpacity(Palette::surface(), 0.96));
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawPath(shape);
    }
};

// Builds a wrapping caption in secondary text at the composer's caption size. It is created
// without a parent and adopted by whichever panel it is added to.
PaletteLabel *caption(const QString &text)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText),
                            uiFont(ClaimComposer::metrics().captionPixelSize), TextWrap::wrap);
}

// Two columns with equal stretch split each panel's width evenly. Top-left alignment keeps short
// rows from spreading vertically.
QGridLayout *formGrid()
{
    const ClaimComposerMetrics &m = ClaimComposer::metrics();
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(m.columnSpacing);
    grid->setVerticalSpacing(m.rowSpacing);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace
// --- The form ---

void ClaimComposer::buildForm()
{
    // The outer column stacks the header, the scrolling form with stretch 1 and the action bar.
    // Zero margins and spacing let those parts meet edge to edge.
    const ClaimComposerMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    EditorHeaderArguments header;
    // The administrator path dereferences m_originalClaim without a check, so an admin edit
    // requires an existing claim. Example subtitle: "代 " + payee name + " 修改", then "，" +
    // reference number if present, then the note about the member being told.
    if (m_isAdminEdit) {
        header.title = u"修改单据"_s;
        const Claim &claim = *m_originalClaim;
        QString subtitle = u"代 "_s + fullName(claim.payee) + u" 修改"_s;
        if (claim.refNo)
            subtitle += u"，"_s + *claim.refNo;
        header.subtitle = subtitle + u"；保存后成员会收到修改说明"_s;
    } else {
        header.title = m_originalClaim ? u"编辑报销单"_s : u"新建报销单"_s;
        // Outside admin edits, the subtitle only asks for a budget when none is selected.
        // Otherwise it is left unset.
        if (!selectedBudget())
            header.subtitle = u"请选择预算"_s;
    }
    header.budget = selectedBudget();
    header.groupOfBudget = budgetGroupLookup(m_store);
    column->addWidget(new EditorHeader(header, this));

    auto *page = new ScrollablePage(this);
    page->column()->layout()->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    page->column()->layout()->setSpacing(m.spacing);
    // The scroll page and its column are kept so other methods can scroll to and search within the
    // form.
    m_scroll = page;
    m_form = page->column();

    page->addWidget(buildCategoryPanel());
    auto *receipts = new Panel(u"收据"_s);
    // Receipts get a required section inside a panel of their own, above the expense details, with
    // a caption about dragging files in.
    m_receipts = makeSection(u"收据"_s, receiptCategory, true);
    receipts->addWidget(m_receipts);
    receipts->addWidget(caption(u"可以直接把 PDF 或照片拖到这里；照片会自动压缩。"_s));
    page->addWidget(receipts);
    page->addWidget(buildExpensePanel());
    page->addWidget(buildAllowancePanel());
    page->addWidget(buildDescriptionPanel());
    page->addWidget(buildMaterialsPanel());

    // The payee can be edited only by the member, and only on a new claim or a draft. Submitted,
    // sent-back and admin-edited claims show the payee read-only.
    const bool payeeEditable =
        !m_isAdminEdit && (!m_originalClaim || m_originalClaim->status == ClaimStatus::draft);
    m_payeeRow = new PayeeSummaryRow(payee(), payeeEditable, [this] { editProfile(); });
    page->addWidget(m_payeeRow);
    column->addWidget(page, 1);

    buildActionBar();
    column->addWidget(m_bar);

    // The overlay is created last, so as the newest child it stacks above the header, page and
    // bar. It starts hidden.
    m_overlay = new BusyOverlay(this);
    m_overlay->hide();
}

QWidget *ClaimComposer::buildCategoryPanel()
{
    auto *panel = new Panel(u"报销类别"_s);
    auto *grid = formGrid();
    // A CurrencyField acts as the two-item kind menu here. Its ChoiceMenu selection signal drives
    // setCategoryKind.
    m_categoryMenu = new CurrencyField(
        u"类别"_s, {{aiTools, u"AI tools"_s}, {otherKind, u"其他"_s}}, m_categoryKind);
    connect(m_categoryMenu, &ChoiceMenu::selectionChanged, this, &ClaimComposer::setCategoryKind);
    auto *kindField = new FormField(u"类别"_s, m_categoryMenu);
    kindField->setRequired(true);
    grid->addWidget(kindField, 0, 0, Qt::AlignTop);

    // The inactive placeholder and the free-text input share one holder, so the "其他类别" cell keeps
    // a single slot. This method adds both without hiding either.
    auto *holder = new QWidget;
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    m_otherCategoryPlaceholder = new InactiveField(u"无需填写"_s);
    m_otherCategoryInput = new UniformTextField;
    m_otherCategoryInput->setAccessibleName(u"其他类别"_s);
    m_otherCategoryInput->setPlaceholderText(u"请用英文填写"_s);
    m_otherCategoryInput->setText(m_otherCategory);
    // The validator runs removingCJKCharacters on input, so CJK characters never reach
    // setOtherCategory through typing.
    m_otherCategoryInput->setValidator(
        new InputFilter(&removingCJKCharacters, m_otherCategoryInput));
    connect(m_otherCategoryInput, &QLineEdit::textChanged, this, &ClaimComposer::setOtherCategory);
    stack->addWidget(m_otherCategoryPlaceholder);
    stack->addWidget(m_otherCategoryInput);
    m_otherCategoryField = new FormField(u"其他类别"_s, holder);
    grid->addWidget(m_otherCategoryField, 0, 1, Qt::AlignTop);
    panel->addLayout(grid);
    return panel;
}

QWidget *ClaimComposer::buildExpensePanel()
{
    const ClaimComposerMetrics &m = metrics();
    auto *panel = new Panel(u"费用详情"_s);
    auto *grid = formGrid();

    // The date picker is bounded by documentDateRange(). Each selection is passed straight to
    // setDocumentDate.
    m_datePicker = new AppDatePicker(u"单据日期"_s, m_documentDate, documentDateRange(), false);
    m_datePicker->setAccessibleName(u"单据日期"_s);
    connect(m_datePicker, &AppDatePicker::selectionChanged, this,
            [this](const Date &date) { setDocumentDate(date); });
    m_dateField = new FormField(u"单据日期"_s, m_datePicker);
    m_dateField->setRequired(true);
    grid->addWidget(m_dateField, 0, 0, Qt::AlignTop);

    m_currencyMenu = new CurrencyField(u"币种"_s, claimCurrencies(), m_currency);
    connect(m_currencyMenu, &ChoiceMenu::selectionChanged, this, &ClaimComposer::setCurrency);
    auto *currencyField = new FormField(u"币种"_s, m_currencyMenu);
    currencyField->setRequired(true);
    grid->addWidget(currencyField, 0, 1, Qt::AlignTop);

    auto *amountRow = new QWidget;
    auto *amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(m.amountSpacing);
    // The currency code beside the amount uses a monospace family list, falling back to any
    // monospace face, so codes line up. The amount itself keeps the UI face with digits made
    // monospaced.
    QFont mono = uiFont(InputFieldSurface::metrics().fontPixelSize);
    mono.setFamilies({u"Noto Sans Mono CJK SC"_s, u"DejaVu Sans Mono"_s, u"monospace"_s});
    mono.setStyleHint(QFont::Monospace);
    m_amountCurrency = new PaletteLabel(m_currency, roleColor(PaletteRole::secondaryText), mono,
                                        TextWrap::singleLine);
    amountLayout->addWidget(m_amountCurrency, 0, Qt::AlignVCenter);
    m_amountInput = new UniformTextField;
    m_amountInput->setFont(
        withMonospacedDigits(uiFont(InputFieldSurface::metrics().fontPixelSize)));
    m_amountInput->setText(m_amount);
    connect(m_amountInput, &QLineEdit::textChanged, this, &ClaimComposer::setAmount);
    amountLayout->addWidget(m_amountInput, 1);
    m_amountField = new FormField(u"单据金额"_s, amountRow);
    m_amountField->setRequired(true);
    grid->addWidget(m_amountField, 1, 0, Qt::AlignTop);

    // The rate is typed in the form's own face, like the amount beside it.
    m_rateInput = new UniformTextField;
    m_rateInput->setAccessibleName(u"汇率"_s);
    m_rateInput->setPlaceholderText(u"付款当天的汇率，保留三位小数"_s);
    // Edits are ignored while m_refreshing is set, so text written back by the composer does not
    // loop into setRate. They are also ignored while the currency is HKD.
    connect(m_rateInput, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_refreshing && m_currency != hkd)
            setRate(text);
    });
    // Leaving the field writes the rate back in its three-decimal form.
    connect(m_rateInput, &QLineEdit::editingFinished, this, [this] {
        // Runs even during a refresh. It rewrites the stored m_rate, not the raw field text, in
        // normalized form.
        if (m_currency != hkd)
            setRate(normalizedRateText(m_rate));
    });
    m_rateField = new FormField(u"汇率"_s, m_rateInput);
    m_rateLink = new TextLink(u"去查询"_s);
    m_rateLink->setFont(uiFont(m.linkPixelSize));
    // The link opens the reference address in the system's default handler. It does not depend on
    // the form's state.
    connect(m_rateLink, &TextLink::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(exchangeRateReferenceURL)); });
    m_rateField->setAccessory(m_rateLink);
    grid->addWidget(m_rateField, 1, 1, Qt::AlignTop);
    panel->addLayout(grid);

    auto *hkdRow = new LabeledRow(u"折合港币"_s, QString());
    // The hkd row's value widget is expected to be a PaletteLabel. Q_ASSERT catches a mismatch
    // only in debug builds; release builds would keep a null pointer.
    m_hkdValue = qobject_cast<PaletteLabel *>(hkdRow->value());
    Q_ASSERT(m_hkdValue);
    panel->addWidget(hkdRow);
    return panel;
}

QWidget *ClaimComposer::buildAllowancePanel()
{
    const ClaimComposerMetrics &m = metrics();
    m_allowancePanel = new Panel(u"预算与额度"_s);
    // Exactly one of m_allowance or m_allowanceEmpty is created here, depending on whether a
    // budget is selected. The warning label below is added in both cases.
    if (const std::optional<Budget> budget = selectedBudget()) {
        MemberAllowances::Inputs inputs;
        inputs.budget = *budget;
        // In an admin edit, figures are computed for the claim's payee rather than the signed-in
        // user. Any existing claim passes its own id as excluded. The amount being entered is
        // passed as pending under the label "本次".
        if (m_isAdminEdit)
            inputs.username = m_originalClaim->payee.username;
        if (m_originalClaim)
            inputs.excluding = m_originalClaim->id;
        inputs.pending = payableAmount();
        inputs.pendingLabel = u"本次"_s;
        // Only a member's own edit lets the allowance block submission; admin edits show figures
        // without blocking.
        inputs.blocksSubmission = !m_isAdminEdit;
        inputs.showsFigures = true;
        inputs.approvedOnly = false;
        m_allowance = new MemberAllowances(m_store, std::move(inputs));
        m_allowancePanel->addWidget(m_allowance);
    } else {
        // Without a budget there is no allowance to show; the panel says so.
        m_allowanceEmpty = new PaletteLabel(u"未选择预算，选择预算后才能查看额度。"_s,
                                            roleColor(PaletteRole::secondaryText),
                                            uiFont(textStyles().body), TextWrap::wrap);
        m_allowancePanel->addWidget(m_allowanceEmpty);
    }
    SymbolLabelParts warning;
    warning.symbol = u"exclamationmark.triangle"_s;
    // The warning colour is supplied as a function returning the system orange, not as a fixed
    // colour value.
    warning.color = [] {
        return Palette::systemOrange();
    };
    warning.font = uiFont(m.warningPixelSize);
    m_capWarning = new SymbolLabel(warning);
    m_allowancePanel->addWidget(m_capWarning);
    return m_allowancePanel;
}

QWidget *ClaimComposer::buildDescriptionPanel()
{
    const ClaimComposerMetrics &m = metrics();
    auto *panel = new Panel(u"报销说明"_s);
    auto *field = new DescriptionField(m.titleMinimumLines, m.titleMaximumLines);
    m_titleInput = field->edit();
    m_titleInput->setAccessibleName(u"描述"_s);
    m_titleInput->setPlaceholderText(u"请用英文填写。\ne.g. ChatGPT subscription"_s);
    m_titleInput->setPlainText(m_title);
    // m_refreshing guards against this handler's own setPlainText. Without it, replacing the text
    // would re-enter the handler.
    connect(m_titleInput, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing)
            return;
        const QString typed = m_titleInput->toPlainText();
        const QString cleaned = removingCJKCharacters(typed);
        if (cleaned != typed) {
            // Keep the cursor after the characters it followed.
            const int position = m_titleInput->textCursor().position();
            // setPlainText moves the cursor, so the new position is the length of the cleaned text
            // before the old cursor. Example: "ab中c" with the cursor after "中" (position 3) cleans
            // to "abc" with the cursor at 2.
            const int kept = int(removingCJKCharacters(typed.left(position)).size());
            m_refreshing = true;
            m_titleInput->setPlainText(cleaned);
            QTextCursor cursor = m_titleInput->textCursor();
            // Clamped to the cleaned length so the cursor can never be set past the end.
            cursor.setPosition(std::min(kept, int(cleaned.size())));
            m_titleInput->setTextCursor(cursor);
            m_refreshing = false;
        }
        // setTitle receives the cleaned text on every change, including changes that needed no
        // cleaning.
        setTitle(cleaned);
    });
    m_titleField = new FormField(u"描述"_s, field);
    m_titleField->setRequired(true);
    panel->addWidget(m_titleField);
    return panel;
}

QWidget *ClaimComposer::buildMaterialsPanel()
{
    auto *panel = new Panel(u"其他材料"_s);
    // The checkbox starts from m_paidWithAppleGiftCard, and each toggle is stored through
    // setPaidWithAppleGiftCard.
    m_giftCard =
        new AppCheckbox(u"使用 Apple Gift Card 付款（无需信用卡账单）"_s, m_paidWithAppleGiftCard);
    connect(m_giftCard, &AppCheckbox::toggled, this, &ClaimComposer::setPaidWithAppleGiftCard);
    panel->addWidget(m_giftCard);
    // The statement section is built as required. The exchange and other sections are optional.
    // The statement divider and exchange caption are kept as members, unlike the final divider.
    m_statements = makeSection(u"信用卡账单"_s, statementCategory, true);
    panel->addWidget(m_statements);
    m_statementDivider = new Divider;
    panel->addWidget(m_statementDivider);
    m_exchange = makeSection(u"汇率证明"_s, exchangeCategory, false);
    panel->addWidget(m_exchange);
    m_exchangeCaption = caption(u"非港币报销必须上传付款当天的汇率证明。"_s);
    panel->addWidget(m_exchangeCaption);
    panel->addWidget(new Divider);
    m_others = makeSection(u"其他材料"_s, otherCategoryName, false);
    panel->addWidget(m_others);
    m_cloudCaption = caption(u"尚未配置云端文件存储，附件暂时仅保存在这台电脑。"_s);
    panel->addWidget(m_cloudCaption);
    // The count caption starts empty; this method never fills it.
    m_countCaption = caption(QString());
    panel->addWidget(m_countCaption);
    return panel;
}

// Each section reads and writes the composer's whole m_attachments list through the same binding.
// The category is captured by value so the actions remember which section triggered an upload or a
// drop.
AttachmentCategorySection *ClaimComposer::makeSection(const QString &title, const QString &category,
                                                      bool required)
{
    AttachmentCategorySection::Binding binding;
    binding.read = [this] {
        return m_attachments;
    };
    // Writes replace the full list through setAttachments rather than editing it in place.
    binding.write = [this](QList<ClaimAttachment> attachments) {
        setAttachments(std::move(attachments));
    };
    AttachmentCategorySection::Actions actions;
    actions.preview = [this](const ClaimAttachment &attachment) {
        openPreview(attachment);
    };
    actions.upload = [this, category] {
        requestUpload(category);
    };
    actions.drop = [this, category](const QList<QUrl> &urls) {
        importDropped(urls, category);
    };
    return new AttachmentCategorySection(title, category, required, std::move(binding),
                                         std::move(actions));
}

// A new claim has no status. An optional without a value never equals draft or changesRequested,
// so new claims take the non-draft, non-sent-back branches.
void ClaimComposer::buildActionBar()
{
    m_bar = new SheetActionBar(this);
    const std::optional<ClaimStatus> status =
        m_originalClaim ? std::optional(m_originalClaim->status) : std::nullopt;
    // Only a member editing their own draft can delete it. Admins never see this button.
    if (!m_isAdminEdit && status == ClaimStatus::draft) {
        auto *remove = new AppButton(u"删除草稿"_s, AppButtonStyle{AppButtonKind::danger, false});
        remove->setRole(ButtonRole::destructive);
        connect(remove, &AppButton::clicked, this, &ClaimComposer::requestDraftDeletion);
        m_bar->addWidget(remove);
    }
    // The stretch pushes cancel and the save buttons to the trailing edge, leaving the delete
    // button alone at the leading edge.
    m_bar->addStretch();
    auto *cancel = new AppButton(u"取消"_s);
    cancel->setRole(ButtonRole::cancel);
    connect(cancel, &AppButton::clicked, this, &ClaimComposer::reject);
    m_bar->addWidget(cancel);

    const bool sentBack = status == ClaimStatus::changesRequested;
    // An admin editing a sent-back claim gets "仅保存修改" calling submit(false) and a primary "保存并通过"
    // calling submit(true). On any other status there is one "保存修改" with submit(false). The early
    // return skips the member buttons.
    if (m_isAdminEdit) {
        if (sentBack) {
            auto *saveOnly = new AppButton(u"仅保存修改"_s);
            connect(saveOnly, &AppButton::clicked, this, [this] { submit(false); });
            m_bar->addWidget(saveOnly);
        }
        auto *primary = new AppButton(sentBack ? u"保存并通过"_s : u"保存修改"_s,
                                      AppButtonStyle{AppButtonKind::primary, false});
        connect(primary, &AppButton::clicked, this, [this, sentBack] { submit(sentBack); });
        m_bar->addWidget(primary);
        return;
    }
    // Members can save a draft only for new claims and drafts. Example: a sent-back claim shows
    // cancel plus "重新提交", with no draft button.
    if (!status || status == ClaimStatus::draft) {
        auto *draft = new AppButton(u"保存草稿"_s);
        connect(draft, &AppButton::clicked, this, &ClaimComposer::saveDraft);
        m_bar->addWidget(draft);
    }
    auto *primary = new AppButton(sentBack ? u"重新提交"_s : u"提交报销单"_s,
                                  AppButtonStyle{AppButtonKind::primary, false});
    connect(primary, &AppButton::clicked, this, [this] { submit(false); });
    m_bar->addWidget(primary);
}

// Searches the four sections in a fixed order and returns the first whose category matches. Null
// entries are skipped, and nullptr means no section carries that category.
AttachmentCategorySection *ClaimComposer::section(const QString &category) const
{
    for (AttachmentCategorySection *s : {m_receipts, m_statements, m_exchange, m_others}) {
        if (s && s->category() == category)
            return s;
    }
    return nullptr;
}

// The category entry maps to the free-text "其他类别" field, not the kind menu. Attachment entries
// have no FormField.
FormField *ClaimComposer::formField(ComposerField field) const
{
    switch (field) {
    case ComposerField::category:
        return m_otherCategoryField;
    case ComposerField::date:
        return m_dateField;
    case ComposerField::amount:
        return m_amountField;
    case ComposerField::rate:
        return m_rateField;
    case ComposerField::title:
        return m_titleField;
    case ComposerField::receipt:
    case ComposerField::statement:
    case ComposerField::exchange:
        return nullptr;
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

// Attachment places scroll to their sections. Date, amount and rate scroll to their own fields.
// The title scrolls to its field's parent widget rather than the field itself.
QWidget *ClaimComposer::scrollTargetWidget(ComposerField field) const
{
    switch (field) {
    case ComposerField::category:
        // The whole category panel carries this place.
        return m_otherCategoryField ? m_otherCategoryField->parentWidget() : nullptr;
    case ComposerField::receipt:
        return m_receipts;
    case ComposerField::statement:
        return m_statements;
    case ComposerField::exchange:
        return m_exchange;
    case ComposerField::title:
        return m_titleField ? m_titleField->parentWidget() : nullptr;
    case ComposerField::date:
    case ComposerField::amount:
    case ComposerField::rate:
        return formField(field);
    }
    return nullptr;
}
