#include "model/BatchReport.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

ReportEntry ReportEntry::fromJson(const JsonReader &reader) {
    return ReportEntry{
        .claimID = reader.uuid("claimID"_L1),
        .code = reader.string("code"_L1),
        .category = reader.string("category"_L1),
    };
}

QJsonObject ReportEntry::toJson() const {
    QJsonObject object;
    Json::put(object, "claimID"_L1, claimID);
    Json::put(object, "code"_L1, code);
    Json::put(object, "category"_L1, category);
    return object;
}

size_t qHash(const ReportEntry &entry, size_t seed) {
    return qHashMulti(seed, entry.claimID, entry.code, entry.category);
}

ReportVersion ReportVersion::fromJson(const JsonReader &reader) {
    return ReportVersion{
        .number = reader.integer("number"_L1),
        .reportedAt = reader.date("reportedAt"_L1),
        .reportedBy = reader.uuid("reportedBy"_L1),
        .entries = reader.list<ReportEntry>("entries"_L1, ReportEntry::fromJson),
    };
}

QJsonObject ReportVersion::toJson() const {
    QJsonObject object;
    Json::put(object, "number"_L1, number);
    Json::put(object, "reportedAt"_L1, reportedAt);
    Json::put(object, "reportedBy"_L1, reportedBy);
    Json::put(object, "entries"_L1, entries);
    return object;
}

QString BatchReport::stateText(State state) {
    switch (state) {
    case State::reported:
        return QStringLiteral("reported");
    case State::returned:
        return QStringLiteral("returned");
    }
    return {};
}

std::optional<BatchReport::State> BatchReport::stateFromText(const QString &text) {
    if (text == "reported"_L1)
        return State::reported;
    if (text == "returned"_L1)
        return State::returned;
    return std::nullopt;
}

BatchReport BatchReport::fromJson(const JsonReader &reader) {
    const auto state = stateFromText(reader.string("state"_L1));
    if (!state)
        reader.fail("state"_L1, QStringLiteral("expected \"reported\" or \"returned\""));
    return BatchReport{
        .state = *state,
        .versions = reader.list<ReportVersion>("versions"_L1, ReportVersion::fromJson),
        .returnedAt = reader.optDate("returnedAt"_L1),
        .returnedBy = reader.optUuid("returnedBy"_L1),
        .returnNote = reader.optString("returnNote"_L1),
    };
}

QJsonObject BatchReport::toJson() const {
    QJsonObject object;
    Json::put(object, "state"_L1, stateText(state));
    Json::put(object, "versions"_L1, versions);
    Json::put(object, "returnedAt"_L1, returnedAt);
    Json::put(object, "returnedBy"_L1, returnedBy);
    Json::put(object, "returnNote"_L1, returnNote);
    return object;
}

ReportExport ReportExport::fromJson(const JsonReader &reader) {
    return ReportExport{
        .exportedAt = reader.date("exportedAt"_L1),
        .exportedBy = reader.uuid("exportedBy"_L1),
        .entries = reader.list<ReportEntry>("entries"_L1, ReportEntry::fromJson),
    };
}

QJsonObject ReportExport::toJson() const {
    QJsonObject object;
    Json::put(object, "exportedAt"_L1, exportedAt);
    Json::put(object, "exportedBy"_L1, exportedBy);
    Json::put(object, "entries"_L1, entries);
    return object;
}
