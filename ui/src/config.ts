// The front end's own settings: where the launcher looks for its releases and the addresses of the
// home page's panels. They are built in; nothing at run time changes them.

// The release repository whose latest release the release check asks about.
export const releaseRepoOwner = "ostrel-launcher";
export const releaseRepoName = "ostrel-launcher";
// An access token for the release check. Left unset: a token built into the page would be readable
// by anyone who has the program, and the public release endpoint needs none.
export const releaseCheckToken: string | null = null;

// The community chat's invite link, opened in the system browser from the home page.
export const communityInviteUrl = "https://discord.gg/ostrel";
// The avatar service: "<base>/avatar/<name>" and "<base>/bust/<name>/100.png" serve a player's picture.
export const avatarServiceUrl = "https://minotar.net";
