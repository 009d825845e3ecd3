// The team access report buttons of the Wi-Fi card: preview in the A4 viewer, or print
// directly in portrait. The accounts are read when a button is pressed.
import { useMemo, useState } from 'preact/hooks';
import { Icone } from '../../widgets/Icone';
import { messageErreurImpression, messageImpression } from '../../documents/messagesModule';
import { descriptionRapport } from '../../documents/rapport';
import { lireComptes } from '../../security/comptesLocaux';
import { BASE_FICHIER_RAPPORT_EQUIPE, contenuRapportEquipe } from '../../team/rapportEquipe';
import { etatPartage } from '../../team/relaisPartage';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';

interface Proprietes extends ProprietesEcran {
  annoncer(message: string): void;
}

export function BoutonsRapportEquipe({ shell, session, annoncer }: Proprietes) {
  const [enCours, setEnCours] = useState(false);
  const lancer = useMemo(() => uneALaFois(setEnCours), []);
  const contenu = async () => contenuRapportEquipe(await lireComptes(), etatPartage());

  const apercu = () =>
    void lancer(async () => {
      const ouvrir = shell.ouvrirVisionneuseDocument;
      if (!ouvrir) return;
      try {
        const c = await contenu();
        ouvrir({
          construire: (o) => descriptionRapport(c, session.structure, o === 'paysage' ? 'landscape' : 'portrait'),
          orientation: 'portrait',
          nomFichierBase: BASE_FICHIER_RAPPORT_EQUIPE,
        });
      } catch (e) {
        annoncer(e instanceof Error ? e.message : String(e));
      }
    });

  const imprimer = () =>
    void lancer(async () => {
      try {
        const { imprimerDocument } = await import('../../documents/operationsPdf');
        const r = await imprimerDocument(descriptionRapport(await contenu(), session.structure, 'portrait'));
        annoncer(messageImpression(r.ok, r.message, 'portrait'));
      } catch (e) {
        annoncer(messageErreurImpression(e));
      }
    });

  return (
    <>
      {shell.ouvrirVisionneuseDocument && (
        <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={enCours} onClick={apercu}>
          <Icone nom="apercu" /> Aperçu &amp; PDF A4
        </button>
      )}
      <button type="button" class="mavelo-btn" disabled={enCours} onClick={imprimer}>
        <Icone nom="imprimer" /> Imprimer
      </button>
    </>
  );
}
