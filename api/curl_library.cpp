/*
 * Fills a table of libcurl function pointers at run time and hands out one shared copy. The first
 * call to Curl() opens the library, resolves each function by name and runs curl's global
 * initialisation; later calls return the same table. A failure at any of these steps is thrown as
 * std::runtime_error.
 */
#include "api/curl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace Redirar {

namespace {

// The soname libcurl4 ships, so the version it was built against is the one loaded.
constexpr const char* kLibrary = "libcurl.so.4";

// F is deduced from the field, whose type comes from curl's header, so the symbol is cast to that
// signature. The cast checks nothing: a name that does not match its field would compile and then
// misbehave when called.
template <class F>
void Bind(void* library, F& function, const char* name) {
  void* symbol = ::dlsym(library, name);
  if (!symbol) throw std::runtime_error(std::string(kLibrary) + " has no " + name);
  function = reinterpret_cast<F>(symbol);
}

CurlLibrary Load() {
  // Kept loaded for the life of the process: transfers and curl's connection cache
  // live until exit.
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror() clears its message when read and may return null, so it is read once and kept.
    const char* why = ::dlerror();
    throw std::runtime_error(std::string("cannot load the HTTPS client library: ") + (why ? why : kLibrary));
  }
  CurlLibrary curl{};
  Bind(library, curl.easy_init, "curl_easy_init");
  Bind(library, curl.easy_cleanup, "curl_easy_cleanup");
  Bind(library, curl.easy_setopt, "curl_easy_setopt");
  Bind(library, curl.easy_getinfo, "curl_easy_getinfo");
  Bind(library, curl.easy_strerror, "curl_easy_strerror");
  Bind(library, curl.slist_append, "curl_slist_append");
  Bind(library, curl.slist_free_all, "curl_slist_free_all");
  Bind(library, curl.multi_init, "curl_multi_init");
  Bind(library, curl.multi_cleanup, "curl_multi_cleanup");
  Bind(library, curl.multi_add_handle, "curl_multi_add_handle");
  Bind(library, curl.multi_remove_handle, "curl_multi_remove_handle");
  Bind(library, curl.multi_perform, "curl_multi_perform");
  Bind(library, curl.multi_poll, "curl_multi_poll");
  Bind(library, curl.multi_info_read, "curl_multi_info_read");
  Bind(library, curl.multi_setopt, "curl_multi_setopt");
  Bind(library, curl.multi_strerror, "curl_multi_strerror");
  // Needed just once, so it stays out of the table. It has to succeed before any handle is
  // created.
  decltype(&curl_global_init) globalInit = nullptr;
  Bind(library, globalInit, "curl_global_init");
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl could not be initialised");
  return curl;
}

}  // namespace

const CurlLibrary& Curl() {
  static std::mutex mutex;
  static CurlLibrary loaded{};
  static bool ready = false;
  // Held during loading too, so threads arriving together wait for one initialisation.
  const std::lock_guard lock(mutex);
  if (!ready) {
    loaded = Load();
    // Set after Load() has returned: if it throws, the flag stays false and the next call tries
    // again.
    ready = true;
  }
  return loaded;
}

}  // namespace Redirar
