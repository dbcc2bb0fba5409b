#pragma once

#include "model/Json.h"

#include <QJsonObject>

// How attachments are shrunk when they are added to a claim. Every key is
// required; reading supplies no defaults.
struct CompressionPolicy {
    bool pdf = false;
    bool images = false;
    qint64 imageTargetBytes = 0;

    [[nodiscard]] static CompressionPolicy fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const CompressionPolicy &, const CompressionPolicy &) = default;
};
