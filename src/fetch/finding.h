#pragma once

#include "fetch/failure.h"

#include <QString>

namespace tolvera {

// What one query found: its text exactly as the query's own function delivers it
// (getqty, getpr ...), why that text is no value from the page when it is none,
// and the request address the figure was asked at.
struct Finding {
    QString text;
    Failure failure;
    QString address;
};

} // namespace tolvera
