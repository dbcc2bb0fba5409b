#pragma once

#include "model/Date.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One claim's place in a report package.
struct ReportEntry {
    QUuid claimID;
    // Section number, a point and the number within the section.
    QString code;
    QString category;

    [[nodiscard]] static ReportEntry fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ReportEntry &, const ReportEntry &) = default;
};

size_t qHash(const ReportEntry &entry, size_t seed = 0);

// One submission of a batch's report.
struct ReportVersion {
    // Counting from 1.
    qint64 number = 1;
    Date reportedAt;
    QUuid reportedBy;
    QList<ReportEntry> entries;

    [[nodiscard]] static ReportVersion fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ReportVersion &, const ReportVersion &) = default;
};

// The report state of one batch.
struct BatchReport {
    enum class State { reported, returned };

    State state = State::reported;
    // Oldest first.
    QList<ReportVersion> versions;
    std::optional<Date> returnedAt;
    std::optional<QUuid> returnedBy;
    std::optional<QString> returnNote;

    // "reported" / "returned"; nothing for any other text.
    [[nodiscard]] static QString stateText(State state);
    [[nodiscard]] static std::optional<State> stateFromText(const QString &text);

    [[nodiscard]] static BatchReport fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const BatchReport &, const BatchReport &) = default;
};

// The last exported report package of a batch.
struct ReportExport {
    Date exportedAt;
    QUuid exportedBy;
    QList<ReportEntry> entries;

    [[nodiscard]] static ReportExport fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ReportExport &, const ReportExport &) = default;
};
