/*
 * Converts batch report records to and from JSON: a report entry for one claim, a numbered report
 * version holding entries, a batch report holding its versions and return details, and the last
 * exported package of entries. Each type reads its fields through JsonReader in fromJson and
 * writes them in writeFields, which takes either sink type. toJson hands the whole record to
 * Json::toObject. Nested records are read through the inner type's fromJson, and nested lists and
 * records are passed to the sink as they are.
 */
#include "model/BatchReport.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

ReportEntry ReportEntry::fromJson(const JsonReader &reader)
{
    return ReportEntry{
        .claimID = reader.uuid("claimID"_L1),
        .code = reader.string("code"_L1),
        .category = reader.string("category"_L1),
    };
}

// Keys are written in alphabetical order. Keep that order when adding a field so every record type
// stays consistent.
template <typename Sink> void ReportEntry::writeFields(Sink &sink) const
{
    sink.put("category"_L1, category);
    sink.put("claimID"_L1, claimID);
    sink.put("code"_L1, code);
}
// The template is defined only in this file, so these two explicit instantiations are the only
// sink types other files can link against. A new sink type needs its own line here.
template void ReportEntry::writeFields(Json::ObjectSink &) const;
template void ReportEntry::writeFields(Json::TextSink &) const;

QJsonObject ReportEntry::toJson() const
{
    return Json::toObject(*this);
}

size_t qHash(const ReportEntry &entry, size_t seed)
{
    // Combines exactly the three fields that the defaulted operator== compares, so equal entries
    // always hash equal. A field added to the struct should be added here too.
    return qHashMulti(seed, entry.claimID, entry.code, entry.category);
}

ReportVersion ReportVersion::fromJson(const JsonReader &reader)
{
    return ReportVersion{
        .number = reader.integer("number"_L1),
        .reportedAt = reader.date("reportedAt"_L1),
        .reportedBy = reader.uuid("reportedBy"_L1),
        .entries = reader.list<ReportEntry>("entries"_L1, ReportEntry::fromJson),
    };
}

// Entries are handed to the sink as a list, each written through ReportEntry's own writeFields.
template <typename Sink> void ReportVersion::writeFields(Sink &sink) const
{
    sink.put("entries"_L1, entries);
    sink.put("number"_L1, number);
    sink.put("reportedAt"_L1, reportedAt);
    sink.put("reportedBy"_L1, reportedBy);
}
template void ReportVersion::writeFields(Json::ObjectSink &) const;
template void ReportVersion::writeFields(Json::TextSink &) const;

QJsonObject ReportVersion::toJson() const
{
    return Json::toObject(*this);
}

QString BatchReport::stateText(State state)
{
    // The switch has no default, so an out-of-range value falls through to the empty string below.
    switch (state) {
    case State::reported:
        return QStringLiteral("reported");
    case State::returned:
        return QStringLiteral("returned");
    }
    return {};
}

std::optional<BatchReport::State> BatchReport::stateFromText(const QString &text)
{
    // The match is exact and case-sensitive, so "Reported" or " reported" yields nothing.
    if (text == "reported"_L1)
        return State::reported;
    if (text == "returned"_L1)
        return State::returned;
    return std::nullopt;
}

BatchReport BatchReport::fromJson(const JsonReader &reader)
{
    // A missing "state" key and an unknown text both end up as an empty optional here.
    const auto state = stateFromText(reader.string("state"_L1));
    // Reports the failure against the "state" key, naming the two accepted texts.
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

template <typename Sink> void BatchReport::writeFields(Sink &sink) const
{
    sink.put("returnNote"_L1, returnNote);
    sink.put("returnedAt"_L1, returnedAt);
    sink.put("returnedBy"_L1, returnedBy);
    // The state is stored as its text, which stateFromText turns back into the enum on reading.
    sink.put("state"_L1, stateText(state));
    sink.put("versions"_L1, versions);
}
template void BatchReport::writeFields(Json::ObjectSink &) const;
template void BatchReport::writeFields(Json::TextSink &) const;

QJsonObject BatchReport::toJson() const
{
    return Json::toObject(*this);
}

ReportExport ReportExport::fromJson(const JsonReader &reader)
{
    return ReportExport{
        .exportedAt = reader.date("exportedAt"_L1),
        .exportedBy = reader.uuid("exportedBy"_L1),
        .entries = reader.list<ReportEntry>("entries"_L1, ReportEntry::fromJson),
    };
}

// Same alphabetical key order as the other records.
template <typename Sink> void ReportExport::writeFields(Sink &sink) const
{
    sink.put("entries"_L1, entries);
    sink.put("exportedAt"_L1, exportedAt);
    sink.put("exportedBy"_L1, exportedBy);
}
template void ReportExport::writeFields(Json::ObjectSink &) const;
template void ReportExport::writeFields(Json::TextSink &) const;

QJsonObject ReportExport::toJson() const
{
    return Json::toObject(*this);
}
