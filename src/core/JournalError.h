// The module's error: what a trapped procedure reports through the error
// reporter (number, source, description).
#pragma once

#include <QString>
#include <stdexcept>

namespace kv7jr208 {

class JournalError : public std::runtime_error {
public:
    JournalError(qint64 number, QString source, QString description)
        : std::runtime_error(description.toStdString()),
          number(number), source(std::move(source)), description(std::move(description)) {}

    qint64 number;
    QString source;
    QString description;
};

// Error numbers the module raises itself.
namespace err {
constexpr qint64 Database = 3146;        // a statement the database refused
constexpr qint64 NoConnection = 3709;    // the connection is not open
constexpr qint64 TypeMismatch = 13;      // a text that should be a number or list
constexpr qint64 Overflow = 6;           // a value beyond its field
constexpr qint64 InvalidUse = 94;        // null where a value is needed
constexpr qint64 BadInput = 5;           // an argument the routine cannot take
} // namespace err

} // namespace kv7jr208
