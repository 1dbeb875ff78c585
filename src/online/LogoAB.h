#pragma once

#include "platform/engine/Controller.h"

class Node;
class PreferenceStore;

// Shows one of the two trust logos, as the server-side LOGO choice in force says.
class LogoAB : public Controller {
public:
    Node* LogoA = nullptr;                 // wired by the scene builder
    Node* LogoB = nullptr;
    const PreferenceStore* store = nullptr;

    void Start() override;

protected:
    void RequiredFields(Wiring& wiring) const override;
};
