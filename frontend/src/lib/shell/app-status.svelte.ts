// Facts about the running application that several screens read.
class AppStatus {
  /** The last connectivity probe's answer; false until one has answered, and when it fails. */
  isOnline = $state(false);
}

export const appStatus = new AppStatus();
