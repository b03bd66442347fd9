#pragma once
// What the user centre and the account screens ask the screen registry to open. Each screen is made
// plain, with nothing passed: the values live in the settings.
namespace screen {

// The user centre's menu.
struct Profile {};
struct Collections {};
struct MyBookList {};
struct Feedback {};
struct About {};
struct Login {};

// From the login screen.
struct PasswordRecovery {};

// From the profile screen.
struct PhoneBinding {};
struct EmailBinding {};
struct PasswordChange {};

// From the about screen.
struct WebSite {};
struct FeatureTour {};

}  // namespace screen
