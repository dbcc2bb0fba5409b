/*
 * Holds the currency table for the composer's menu, the normalisation of an exchange-rate text to
 * three decimals, and the picker button built over the shared choice menu.
 */
#include "claims/CurrencyField.h"

#include "model/Decimal.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

const QList<Choice> &claimCurrencies()
{
    static const QList<Choice> currencies{
        {u"HKD"_s, u"港币 HKD"_s}, {u"USD"_s, u"美元 USD"_s}, {u"CNY"_s, u"人民币 CNY"_s},
        {u"EUR"_s, u"欧元 EUR"_s}, {u"GBP"_s, u"英镑 GBP"_s},
    };
    return currencies;
}

namespace {
// White space other than line breaks.
bool isTrimmedSpace(QChar c)
{
    // Line and paragraph breaks are not trimmed, so a text with a break at either end fails the
    // pattern and comes back unchanged.
    return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar::LineSeparator &&
           c != QChar::ParagraphSeparator && c != u'\v' && c != u'\f' && c != QChar(0x85);
}
} // namespace

QString normalizedRateText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedSpace(text.at(end - 1)))
        --end;
    QString trimmed = text.mid(begin, end - begin);

    // Example: "  1.23456 " trims to "1.23456" and comes back as "1.235". "12." drops its point
    // and becomes "12.000".
    static const QRegularExpression pattern(u"^[0-9]{1,12}(\\.[0-9]*)?$"_s);
    if (!pattern.match(trimmed).hasMatch())
        return text;
    if (trimmed.endsWith(u'.'))
        trimmed.chop(1);
    const std::optional<Decimal> value = Decimal::fromString(QStringView(trimmed));
    if (!value || value->isNaN())
        return text;
    return value->toFixedString(3, Decimal::RoundingMode::Plain);
}

CurrencyField::CurrencyField(const QString &label, QList<Choice> choices, const QString &selection,
                             QWidget *parent)
    : ChoiceMenu(label, std::move(choices), selection, parent)
{
    setCursor(Qt::PointingHandCursor);
}
