#pragma once
// Every wire record of the game server's protocol.
#include "api/customization_records.h"
#include "api/fuel_records.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "api/promo_records.h"
#include "api/race_records.h"
#include "api/room_records.h"
#include "api/transaction_records.h"
