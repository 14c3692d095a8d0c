// The HIM command and its response. The first two command words are read
// either whole or through their bit fields, numbered from the least
// significant bit.
#pragma once

#include <cstdint>

#include "RecordLayout.h"

union HIM_CMD_WORD1 {
    uint16_t all;
    struct {
        uint16_t spare : 3;
        uint16_t Sy : 1;
        uint16_t Py : 1;
        uint16_t Mn : 1;
        uint16_t Lg : 1;
        uint16_t Sh : 1;
        uint16_t him : 8;
    } b;
};

union HIM_CMD_WORD2 {
    uint16_t addr_data;
    struct {
        uint16_t card : 5;
        uint16_t func : 3;
        uint16_t data : 8;
    } b;
};

struct HIM_CMD {
    HIM_CMD_WORD1 cmd_word1;
    HIM_CMD_WORD2 cmd_word2;
    uint16_t cmd_word3;
    uint16_t cmd_word4;
};

struct HIM_RSP {
    int32_t rspcode;
    int16_t rspvalue;
    char rsptext[4096];  // zero-terminated; 2 padding bytes follow, never sent
};

static_assert(sizeof(HIM_CMD_WORD1) == 2);
static_assert(sizeof(HIM_CMD_WORD2) == 2);
static_assert(sizeof(HIM_CMD) == 8);
TAMSEL_AT(HIM_CMD, cmd_word1, 0);
TAMSEL_AT(HIM_CMD, cmd_word2, 2);
TAMSEL_AT(HIM_CMD, cmd_word3, 4);
TAMSEL_AT(HIM_CMD, cmd_word4, 6);

static_assert(sizeof(HIM_RSP) == 4104);
TAMSEL_AT(HIM_RSP, rspcode, 0);
TAMSEL_AT(HIM_RSP, rspvalue, 4);
TAMSEL_AT(HIM_RSP, rsptext, 6);
