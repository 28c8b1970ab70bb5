#pragma once
// What the benchmark drivers share: the turns in which their steps take
// places, the median of the times, and a file of varied content on disk.
#include <QString>

#include <vector>

// The six orders of three steps, taken in turn: each step comes after each
// other one, and first, equally often.
inline constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

double Median(std::vector<double> values);

// A file of the given size with varied content, already on disk, so that no
// measured step pays for its writeback.
bool MakeFile(const QString &path, qint64 size);
