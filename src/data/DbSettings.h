#pragma once

#include <QString>

// Settings shared by every Firebird connection of the program. The fixed user
// and password are settings with these defaults: the environment variables
// SAGRES_DB_USER and SAGRES_DB_PASSWORD override them (the password is never
// written to any file or log by the program).
struct DbSettings {
    static constexpr const char *DefaultUser = "ZELTUSER";
    static constexpr const char *DefaultPassword = "zelt";
    static constexpr const char *Role = "RoleName";

    QString user = QString::fromLatin1(DefaultUser);
    QString password = QString::fromLatin1(DefaultPassword);
    QString role = QString::fromLatin1(Role);

    static DbSettings fromEnvironment();
};

// Qt driver used for every connection.
inline constexpr const char *FirebirdDriverName = "QIBASE";
