#pragma once

#include "ui/ChoiceMenu.h"

#include <QList>
#include <QString>

// The currencies a claim may be written in, in menu order: code and title.
[[nodiscard]] const QList<Choice> &claimCurrencies();

// The rate field's text in its canonical form: one to twelve digits,
// optionally a point and digits, rounded to exactly three decimals (halves
// away from zero). Spaces and tabs around it are ignored; any text that is
// not of that form comes back exactly as given.
[[nodiscard]] QString normalizedRateText(const QString &text);

// The currency picker of the claim composer: the input-surface menu button
// over the currency table, showing the chosen currency's title.
class CurrencyField : public ChoiceMenu {
    Q_OBJECT

public:
    CurrencyField(const QString &label, QList<Choice> choices, const QString &selection,
                  QWidget *parent = nullptr);
};
