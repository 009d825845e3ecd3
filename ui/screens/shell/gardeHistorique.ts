// Keeps the web view's own history from leaving the application: two guard entries at
// start, and a fresh one after every popstate, which is turned into the in-app back.
import { EVENEMENT_RETOUR } from './navigation';
import { CHEMIN_REJOINDRE } from '../../team/detection';

export function installerGardeHistorique(w: Window = window): () => void {
  // The Android host delivers its hardware back button to the page as a "backbutton" event.
  const surBoutonRetour = () => w.dispatchEvent(new Event(EVENEMENT_RETOUR));
  w.document.addEventListener('backbutton', surBoutonRetour);
  const horsGarde = () => w.location.pathname.includes(CHEMIN_REJOINDRE.slice(1));
  if (horsGarde()) return () => w.document.removeEventListener('backbutton', surBoutonRetour);
  try {
    w.history.replaceState({ maveloGuard: 1 }, '');
    w.history.pushState({ maveloGuard: 1 }, '');
  } catch {
    // a history that refuses changes simply stays as it is
  }
  const surPopstate = () => {
    if (horsGarde()) return;
    w.dispatchEvent(new Event(EVENEMENT_RETOUR));
    try {
      w.history.pushState({ maveloGuard: 1 }, '');
    } catch {
      // ignored
    }
  };
  w.addEventListener('popstate', surPopstate);
  return () => {
    w.removeEventListener('popstate', surPopstate);
    w.document.removeEventListener('backbutton', surBoutonRetour);
  };
}

export function leverRetour(w: Window = window): void {
  w.dispatchEvent(new Event(EVENEMENT_RETOUR));
}
