/*
 * Sizes the pool and its limit, which counts running and waiting work: 64 threads and 4096 queued
 * give 4160.
 */
#include "server/http/WorkPool.h"

#include <algorithm>

namespace qf::server {

WorkPool::WorkPool(int threads, int queueLimit)
    : pool_(static_cast<size_t>(std::max(1, threads))), limit_(std::max(1, threads) + std::max(0, queueLimit)) {}

WorkPool::~WorkPool() { Join(); }

void WorkPool::Join() { pool_.join(); }

}  // namespace qf::server
