#pragma once

#include <QtGlobal>

// Indexes of the QIF targets in the order the target list gives them.
inline constexpr quint8 kQuicken2018 = 0;
inline constexpr quint8 kQuicken2017 = 1;
inline constexpr quint8 kQuicken2015 = 2;
inline constexpr quint8 kQuicken2014 = 3;
inline constexpr quint8 kMSMoney = 4;
inline constexpr quint8 kNetSuite = 5;
inline constexpr quint8 kMYOB = 6;
inline constexpr quint8 kReckon = 7;
inline constexpr quint8 kYNAB = 8;
