/*
 * Converts a CompressionPolicy to and from JSON. fromJson reads the three keys with the plain
 * boolean and integer readers. writeFields writes them alphabetically to either sink, and toJson
 * passes the record to Json::toObject.
 */
#include "model/CompressionPolicy.h"

using namespace Qt::StringLiterals;

CompressionPolicy CompressionPolicy::fromJson(const JsonReader &reader)
{
    return CompressionPolicy{
        .pdf = reader.boolean("pdf"_L1),
        .images = reader.boolean("images"_L1),
        .imageTargetBytes = reader.integer("imageTargetBytes"_L1),
    };
}

template <typename Sink> void CompressionPolicy::writeFields(Sink &sink) const
{
    sink.put("imageTargetBytes"_L1, imageTargetBytes);
    sink.put("images"_L1, images);
    sink.put("pdf"_L1, pdf);
}
template void CompressionPolicy::writeFields(Json::ObjectSink &) const;
template void CompressionPolicy::writeFields(Json::TextSink &) const;

QJsonObject CompressionPolicy::toJson() const
{
    return Json::toObject(*this);
}
