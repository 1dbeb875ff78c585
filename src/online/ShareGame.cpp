/*
 * Passes the button's request to DynamiclinkController with the Share link type.
 */
#include "online/ShareGame.h"

#include "online/DynamiclinkController.h"

void ShareGame::ShareGameLink() { DynamiclinkController::Instance().StartDynamicLink(LinkType::Share); }
