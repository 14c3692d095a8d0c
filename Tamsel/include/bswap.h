// Byte-order helpers for records that travel in the host's byte order.
#pragma once

#include <bit>

// True on little-endian hosts, where the record byte-order hooks change
// nothing.
constexpr bool TAMSEL_LITTLE_ENDIAN = std::endian::native == std::endian::little;

// The two bytes change places.
void bswap_char(char* a, char* b);
// The four bytes of a 32-bit int are reversed in place.
void bswap_int(int* x);
// The eight bytes of a double are reversed in place.
void bswap_double(double* x);
