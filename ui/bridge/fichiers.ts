// Saving and sharing a file through whichever host the page runs in.
import { base64VersOctets } from './base64';
import { nomDossierApplication } from './dossierApplication';
import { hoteBureau, pluginAndroid, texteErreur } from './hote';
import {
  MSG_ECHEC_ENREGISTREMENT_ANDROID,
  MSG_ECHEC_ENREGISTREMENT_BUREAU,
  MSG_ECHEC_PARTAGE_ANDROID,
  MSG_ECHEC_TELECHARGEMENT,
  MSG_ENREGISTRE_DANS,
  MSG_PARTAGE_ANDROID,
  MSG_PRET_A_PARTAGER,
  msgTelecharge,
} from './messages';
import type { ResultatPont } from './resultat';
import { telechargerDansNavigateur } from './telechargement';

export interface FichierAEnregistrer {
  nomFichier: string;
  typeMime: string;
  contenuBase64: string;
  /** Open the file with the device's default program once saved. */
  ouvrirApres?: boolean;
}

export interface FichierAPartager {
  nomFichier: string;
  typeMime: string;
  contenuBase64: string;
  titre?: string;
}

/** The first host found does the work; a failure there is not retried elsewhere. */
export async function enregistrerFichier(fichier: FichierAEnregistrer): Promise<ResultatPont> {
  const { nomFichier, typeMime, contenuBase64, ouvrirApres = false } = fichier;

  const bureau = hoteBureau();
  if (bureau) {
    try {
      const chemin = String(
        await bureau.invoke('enregistrer_fichier_local', {
          dossierApp: nomDossierApplication(),
          nomFichier,
          contenuBase64,
          ouvrirApres,
        }),
      );
      return { ok: true, chemin, message: MSG_ENREGISTRE_DANS + chemin };
    } catch (erreur) {
      return { ok: false, message: MSG_ECHEC_ENREGISTREMENT_BUREAU + texteErreur(erreur) };
    }
  }

  const android = pluginAndroid();
  if (android?.saveFile) {
    try {
      const reponse = await android.saveFile({
        filename: nomFichier,
        mimeType: typeMime,
        base64: contenuBase64,
        folder: nomDossierApplication(),
        openAfter: ouvrirApres,
      });
      const chemin = typeof reponse?.path === 'string' ? reponse.path : nomFichier;
      return { ok: true, chemin, message: MSG_ENREGISTRE_DANS + chemin };
    } catch (erreur) {
      return { ok: false, message: MSG_ECHEC_ENREGISTREMENT_ANDROID + texteErreur(erreur) };
    }
  }

  try {
    telechargerDansNavigateur(nomFichier, typeMime, base64VersOctets(contenuBase64));
    return { ok: true, chemin: nomFichier, message: msgTelecharge(nomFichier) };
  } catch (erreur) {
    return { ok: false, message: MSG_ECHEC_TELECHARGEMENT + texteErreur(erreur) };
  }
}

/** Android opens its share sheet; elsewhere the file is saved, ready to be sent. */
export async function partagerFichier(fichier: FichierAPartager): Promise<ResultatPont> {
  const { nomFichier, typeMime, contenuBase64, titre = '' } = fichier;

  const android = pluginAndroid();
  if (android?.shareFile) {
    try {
      await android.shareFile({
        filename: nomFichier,
        mimeType: typeMime,
        base64: contenuBase64,
        title: titre === '' ? nomFichier : titre,
        folder: nomDossierApplication(),
      });
      return { ok: true, message: MSG_PARTAGE_ANDROID };
    } catch (erreur) {
      return { ok: false, message: MSG_ECHEC_PARTAGE_ANDROID + texteErreur(erreur) };
    }
  }

  const resultat = await enregistrerFichier({ nomFichier, typeMime, contenuBase64 });
  if (!resultat.ok) return resultat;
  const chemin = resultat.chemin || nomFichier;
  return { ok: true, chemin, message: MSG_PRET_A_PARTAGER + chemin };
}
