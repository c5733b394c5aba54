/*
 * Keeps the two process-wide text settings in atomics, so each getter and setter is one atomic
 * load, store or exchange.
 */
#include "core/text_settings.h"

#include <atomic>

namespace quarls {
namespace {

std::atomic<bool> g_wideApi{false};
std::atomic<uint32_t> g_codePage{0};

}  // namespace

bool UsesWideApi() { return g_wideApi.load(); }
void SetUsesWideApi(bool wide) { g_wideApi.store(wide); }
uint32_t LibraryCodePage() { return g_codePage.load(); }
uint32_t SetLibraryCodePage(uint32_t codePage) { return g_codePage.exchange(codePage); }

}  // namespace quarls
