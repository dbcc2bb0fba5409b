#include "model/CompressionPolicy.h"

using namespace Qt::StringLiterals;

CompressionPolicy CompressionPolicy::fromJson(const JsonReader &reader) {
    return CompressionPolicy{
        .pdf = reader.boolean("pdf"_L1),
        .images = reader.boolean("images"_L1),
        .imageTargetBytes = reader.integer("imageTargetBytes"_L1),
    };
}

QJsonObject CompressionPolicy::toJson() const {
    QJsonObject object;
    Json::put(object, "pdf"_L1, pdf);
    Json::put(object, "images"_L1, images);
    Json::put(object, "imageTargetBytes"_L1, imageTargetBytes);
    return object;
}
