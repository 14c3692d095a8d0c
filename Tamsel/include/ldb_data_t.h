// The converted value that LDB records carry beside a raw counts word. No
// part of the system gives dataType a meaning or picks a view by it; the text
// form shows dataType and both the float and the 32-bit view.
#pragma once

#include <cstdint>

#include "RecordLayout.h"

union DWEK_TYPES_T {
    float floatValue;
    uint16_t uint16Value;  // the low half of uint32Value
    uint32_t uint32Value;
};

struct DWEK_DATA_T {
    uint16_t counts;
    uint16_t dataType;
    DWEK_TYPES_T data;
};

static_assert(sizeof(DWEK_TYPES_T) == 4);
static_assert(sizeof(DWEK_DATA_T) == 8);
TAMSEL_AT(DWEK_DATA_T, counts, 0);
TAMSEL_AT(DWEK_DATA_T, dataType, 2);
TAMSEL_AT(DWEK_DATA_T, data, 4);

// The longest text of DecodeDWEK_DATA_T with its zero byte.
constexpr int DWEK_DATA_TEXT_SIZE = 114;

// Three lines into text (DWEK_DATA_TEXT_SIZE bytes), replacing what it held:
// "\tdataType: %d\n\tdata.floatValue: %f\n\tdata.uint32Value: %#X\n".
// counts is not shown. Returns text.
char* DecodeDWEK_DATA_T(const DWEK_DATA_T* value, char* text);
