#pragma once
// libcurl, loaded when the game first talks to its server rather than when it starts.
//
// Linked the usual way, curl brings some thirty libraries of its own (TLS, Kerberos,
// LDAP, SSH, IDN...) into every process, and the dynamic loader's work on them is a
// large part of the start of an offline race that never sends a request. Loaded here
// by its soname from the system's library path, it costs only the processes that use
// it; curl's own header still gives every type and constant.
#include <curl/curl.h>

namespace Redirar {

struct CurlLibrary {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_setopt) multi_setopt;
  decltype(&curl_multi_strerror) multi_strerror;
};

// The library, loaded and globally initialised on the first call (safe from several
// threads). Throws std::runtime_error saying why when it cannot be loaded, every call.
const CurlLibrary& Curl();

}  // namespace Redirar
