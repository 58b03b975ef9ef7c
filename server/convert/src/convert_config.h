#pragma once

// The settings of tavrin-convert, read from an INI file (section [convert]): listen_address
// (127.0.0.1), port (0: any free one), token (required; 32 or more characters), storage_url (the
// backend whose signed storage addresses are fetched; required), max_input_mb (25; 1 to 512),
// max_output_mb (64; 1 to 1024), time_limit_s (120; 1 to 600, for the whole conversion),
// max_pages (300; page images), workers (2; 1 to 8), work_dir (the system's temporary folder),
// and the programs: soffice, pandoc, pdftotext, pdftoppm, pdfinfo (names looked up on the PATH,
// or paths).

#include "convert_service.h"
#include "document_converter.h"

#include <QHostAddress>
#include <QString>
#include <optional>

namespace tavrin::convert {

struct ConvertConfig {
    QHostAddress listenAddress{QHostAddress::LocalHost};
    quint16 port = 0;
    ConvertServiceSettings service;
    Tools tools;
    ConverterLimits limits;
    QString workDir;
};

struct LoadedConvertConfig {
    std::optional<ConvertConfig> config;
    QString error;
};

LoadedConvertConfig loadConvertConfig(const QString &path);

} // namespace tavrin::convert
