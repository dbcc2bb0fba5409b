/*
 * Builds a row of an unlimited toggle beside a two-page stack: one page holds the unlimited label,
 * the other an "HK$" prefix and the amount field. The toggle leads to setUnlimited and typing
 * leads to amountEdited; both change m_limit and emit limitChanged. refresh then brings the
 * toggle, the shown page and the field text back in line with m_limit. m_syncing keeps refresh's
 * own setChecked from acting as a user toggle, and m_amountBeforeTyping holds the amount a typing
 * round began with, cleared when editing finishes, on setLimit and on toggling.
 */
#include "ui/MemberLimitInput.h"

#include "ui/AppCheckbox.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"

#include <QHBoxLayout>
#include <QStackedLayout>

MemberLimitInput::MemberLimitInput(const MemberLimit &limit, QWidget *parent)
    : QWidget(parent)
    , m_limit(limit)
{
    const MemberLimitInputMetrics &m = metrics();
    // The toggle starts unchecked; refresh at the end of the constructor sets it from the limit.
    m_toggle = new AppCheckbox(QStringLiteral("不限额"), false, this);
    m_toggle->setFixedWidth(m.toggleWidth);

    auto *valueBox = new QWidget(this);
    valueBox->setFixedSize(m.valueBox);
    m_valueStack = new QStackedLayout(valueBox);

    m_unlimitedText =
        new PaletteLabel(QStringLiteral("不限额"), roleColor(PaletteRole::secondaryText),
                         uiFont(m.fontPixelSize), TextWrap::singleLine);
    m_unlimitedText->setTextAlignment(Qt::AlignRight);
    auto *unlimitedPage = new QWidget;
    auto *unlimitedRow = new QHBoxLayout(unlimitedPage);
    unlimitedRow->setContentsMargins(0, 0, 0, 0);
    unlimitedRow->addWidget(m_unlimitedText, 1, Qt::AlignVCenter);
    // The unlimited page is added first, so it is index 0 and the amount page index 1, which
    // showsUnlimited and refresh rely on.
    m_valueStack->addWidget(unlimitedPage);

    auto *amountPage = new QWidget;
    auto *amountRow = new QHBoxLayout(amountPage);
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->setSpacing(m.amountSpacing);
    amountRow->addWidget(new PaletteLabel(QStringLiteral("HK$"),
                                          roleColor(PaletteRole::secondaryText),
                                          uiFont(m.amountPixelSize), TextWrap::singleLine),
                         0, Qt::AlignVCenter);
    m_amount = new UniformTextField;
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setAccessibleName(limit.username + QStringLiteral(" 的报销上限"));
    amountRow->addWidget(m_amount, 1, Qt::AlignVCenter);
    m_valueStack->addWidget(amountPage);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter | Qt::AlignLeft);
    row->addWidget(valueBox, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool on) {
        // refresh sets the check itself; without this guard that would run setUnlimited, marking
        // the cap assigned and emitting limitChanged for a change nobody made.
        if (!m_syncing)
            setUnlimited(on);
    });
    connect(m_amount, &QLineEdit::textEdited, this, &MemberLimitInput::amountEdited);
    // Leaving the field shows the stored amount again in its usual form.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        m_amountBeforeTyping.reset();
        refresh();
    });
    refresh();
}

const MemberLimitInputMetrics &MemberLimitInput::metrics()
{
    static const MemberLimitInputMetrics m;
    return m;
}

void MemberLimitInput::setLimit(const MemberLimit &limit)
{
    m_limit = limit;
    m_amountBeforeTyping.reset();
    refresh();
}

bool MemberLimitInput::showsUnlimited() const
{
    return m_valueStack->currentIndex() == 0;
}

QString MemberLimitInput::formatAmount(const Decimal &amount)
{
    QString text = amount.toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype integerEnd = point < 0 ? text.size() : point;
    const qsizetype integerStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Commas go in from the right so earlier indices stay valid, and never at the start or right
    // after a minus: "-1234567.89" gets one at 5, then at 2, giving "-1,234,567.89"; "123456"
    // stops at i = 0 as "123,456".
    for (qsizetype i = integerEnd - 3; i > integerStart; i -= 3)
        text.insert(i, QLatin1Char(','));
    return text;
}

std::optional<Decimal> MemberLimitInput::parseAmountText(const QString &text)
{
    QString plain = text.trimmed();
    // Commas are dropped so the text formatAmount shows reads back: "1,234.5" parses as 1234.5.
    // Blank text and NaN give nothing.
    plain.remove(QLatin1Char(','));
    if (plain.isEmpty())
        return std::nullopt;
    const std::optional<Decimal> value = Decimal::fromString(QStringView(plain));
    if (!value || value->isNaN())
        return std::nullopt;
    return value;
}

void MemberLimitInput::setUnlimited(bool on)
{
    // refresh leaves a focused field's text alone, so the focus goes first to let the field show
    // the new amount.
    m_amount->clearFocus();
    m_amountBeforeTyping.reset();
    // Turning on keeps the amount in m_remembered and then zeroes it; turning off restores it. For
    // example, 500 becomes 0 with 500 remembered, and then 500 again.
    if (on)
        m_remembered = m_limit.amount;
    else if (m_remembered)
        m_limit.amount = *m_remembered;
    m_limit.isUnlimited = on;
    m_limit.isAssigned = true;
    if (on)
        m_limit.amount = Decimal(0);
    refresh();
    emit limitChanged(m_limit);
}

void MemberLimitInput::amountEdited(const QString &text)
{
    // Every keystroke that reads as a number is kept at once, so a save
    // pressed while the field still has focus sees it. Text that is no
    // number leaves the amount as it was before this round of typing.
    const bool unlimited = m_limit.isUnlimited.value_or(false);
    // While the cap is unlimited, typed amounts go to the remembered amount only, so the emitted
    // cap stays at zero.
    const Decimal current = unlimited ? m_remembered.value_or(m_limit.amount) : m_limit.amount;
    if (!m_amountBeforeTyping)
        m_amountBeforeTyping = current;
    // Text that is no number falls back to the round's first amount: with 100 stored, typing "12x"
    // keeps 100.
    const Decimal wanted = parseAmountText(text).value_or(*m_amountBeforeTyping);
    if (unlimited) {
        m_remembered = wanted;
        return;
    }
    // An unchanged amount is not reported, unless the cap is explicitly unassigned; then the
    // keystroke assigns it and emits.
    if (wanted == current && m_limit.isAssigned.value_or(true))
        return;
    m_limit.amount = wanted;
    m_limit.isAssigned = true;
    emit limitChanged(m_limit);
}

void MemberLimitInput::refresh()
{
    const bool unlimited = m_limit.isUnlimited.value_or(false);
    m_syncing = true;
    m_toggle->setChecked(unlimited);
    m_syncing = false;
    m_valueStack->setCurrentIndex(unlimited ? 0 : 1);
    // A focused field keeps the user's text as typed; the editingFinished handler refreshes it
    // afterwards.
    if (!m_amount->hasFocus())
        m_amount->setText(formatAmount(m_limit.amount));
}
