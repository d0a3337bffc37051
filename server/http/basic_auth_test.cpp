/*
 * Checks that the exact header passes and that near misses, down to one missing padding character,
 * fail.
 */
#include "http/basic_auth.h"

#include <gtest/gtest.h>

namespace Redirar::Server::Http {
namespace {

TEST(BasicAuth, AcceptsOnlyTheExactCredentials) {
  BasicAuth auth("game", "s3cret");
  EXPECT_TRUE(auth.Check("Basic Z2FtZTpzM2NyZXQ="));  // game:s3cret
  EXPECT_FALSE(auth.Check("Basic Z2FtZTpzM2NyZXU="));  // game:s3creu
  // Refused because the header's text is compared, never decoded.
  EXPECT_FALSE(auth.Check("Basic Z2FtZTpzM2NyZXQ"));
  EXPECT_FALSE(auth.Check(""));
  EXPECT_FALSE(auth.Check("Bearer Z2FtZTpzM2NyZXQ="));
}

}  // namespace
}  // namespace Redirar::Server::Http
