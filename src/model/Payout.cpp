#include "model/Payout.h"

using namespace Qt::StringLiterals;

Payout Payout::fromJson(const JsonReader &reader) {
    return Payout{
        .id = reader.uuid("id"_L1),
        .payeeID = reader.uuid("payeeID"_L1),
        .amount = reader.decimal("amount"_L1),
        .date = reader.date("date"_L1),
        .reference = reader.string("reference"_L1),
    };
}

QJsonObject Payout::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "payeeID"_L1, payeeID);
    Json::put(object, "amount"_L1, amount);
    Json::put(object, "date"_L1, date);
    Json::put(object, "reference"_L1, reference);
    return object;
}
