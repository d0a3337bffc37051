#pragma once
// What the customization screen says: its buttons, the purchase question and the faults.
#include <string>

namespace Kestrix::Customizations {

struct CustomizationTexts {
  std::string backToMenu = "Back to menu";
  std::string back = "Back";
  std::string confirm = "Confirm";
  std::string buy = "Buy for {0}";
  // Coins go only after the player said yes to this: a stray click or key on the buy
  // button must not spend them.
  std::string buyQuestion = "Buy {1} for {0} coins?";
  // A question, not a bare notice: its yes opens the coin shop, where the missing coins are.
  std::string insufficientFunds = "You don't have enough coins to purchase this customization.\nVisit the shop?";
  std::string purchaseFailed = "Failed to process your purchase. Please try again after few seconds.";
  std::string fetchFailed = "The game server could not send your car's looks.\nTry again later.";
  std::string persistFailed = "Your new look could not be saved.\nCheck your connection and try again.";
  std::string notImplemented = "Not implemented yet.";
};

}  // namespace Kestrix::Customizations
