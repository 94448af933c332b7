// Running a program as another account, as the ordinary-user lane runs the program and its
// desktop.

/** The ids a program runs with. */
export interface AccountIds {
  uid: number;
  gid: number;
}

/** The words that run a program as `account`, with no supplementary groups: put them first. */
export function asAccount(account: AccountIds): string[] {
  return ['setpriv', `--reuid=${account.uid}`, `--regid=${account.gid}`, '--clear-groups', '--'];
}
