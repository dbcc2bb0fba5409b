/*
 * Reads a payout from a JSON reader and writes its five fields through either sink. Keys are put
 * in alphabetical order.
 */
#include "model/Payout.h"

using namespace Qt::StringLiterals;

Payout Payout::fromJson(const JsonReader &reader)
{
    return Payout{
        .id = reader.uuid("id"_L1),
        .payeeID = reader.uuid("payeeID"_L1),
        .amount = reader.decimal("amount"_L1),
        .date = reader.date("date"_L1),
        .reference = reader.string("reference"_L1),
    };
}

// The amount and date go through the sink's Decimal and Date overloads.
template <typename Sink> void Payout::writeFields(Sink &sink) const
{
    sink.put("amount"_L1, amount);
    sink.put("date"_L1, date);
    sink.put("id"_L1, id);
    sink.put("payeeID"_L1, payeeID);
    sink.put("reference"_L1, reference);
}
template void Payout::writeFields(Json::ObjectSink &) const;
template void Payout::writeFields(Json::TextSink &) const;

QJsonObject Payout::toJson() const
{
    return Json::toObject(*this);
}
