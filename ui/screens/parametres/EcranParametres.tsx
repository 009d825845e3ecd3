// The settings screen: tabs over four sections, the last result in a banner, and the
// backup dialog. Only an account that may manage settings on the owner's device sees it.
import { useRef, useState } from 'preact/hooks';
import { chargerExemples, effacerExemples } from '../../core/exemples';
import type { Structure } from '../../core/structure';
import { definirStructureCourante, structureCourante } from '../../core/structureCourante';
import { MSG_IMAGE_ILLISIBLE, preparerVisuel, RefusVisuel } from '../../documents/visuelsImportes';
import { MSG_RESTAURATION_INVALIDE, TAILLE_MAX_FICHIER_SAUVEGARDE } from '../../security/sauvegardeChiffree';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';
import { AnnulationRestauration } from './AnnulationRestauration';
import { DialogueSauvegarde, type ModeSauvegarde } from './DialogueSauvegarde';
import { enregistrerStructure } from './enregistrerStructure';
import { SectionAffichage } from './SectionAffichage';
import { SectionIdentite } from './SectionIdentite';
import { SectionOrientation } from './SectionOrientation';
import { SectionVisuels, type ChampVisuel, type InterrupteurVisuel } from './SectionVisuels';
import { messageExemplesCrees, messageExemplesSupprimes, MSG_RETOUR_MANUSCRIT, MSG_VISUEL_IMPORTE } from './textesParametres';
import './parametres.css';
import { PanneauMessage } from '../composants/PanneauMessage';

type Rubrique = 'identite' | 'visuels' | 'orientation' | 'affichage';

const RUBRIQUES: readonly { cle: Rubrique; libelle: string }[] = [
  { cle: 'identite', libelle: 'Identité' },
  { cle: 'visuels', libelle: 'Visuels A4' },
  { cle: 'orientation', libelle: 'Orientation' },
  { cle: 'affichage', libelle: 'Affichage' },
];

export function EcranParametres({ shell, session }: ProprietesEcran) {
  const [rubrique, setRubrique] = useState<Rubrique | null>(null);
  const [message, setMessage] = useState('');
  const [dialogue, setDialogue] = useState<ModeSauvegarde | null>(null);
  const [exemplesEnCours, setExemplesEnCours] = useState(false);
  const [restaurations, setRestaurations] = useState(0);
  const lanceurExemples = useRef(uneALaFois(setExemplesEnCours)).current;
  // Visual changes one at a time: a second press while one is being stored does nothing.
  const lanceurVisuels = useRef(uneALaFois()).current;
  const autorise = !session.collaborateur && session.permissions.peutGererParametres;
  if (!autorise) return null;

  const { compte } = session;
  const acteur = { identifiant: compte.identifiant, role: compte.role };
  const enregistrer = async (identite: Structure, texte?: string) =>
    setMessage((await enregistrerStructure(identite, compte.identifiant, texte)).message);
  const visible = (r: Rubrique) => rubrique === null || rubrique === r;

  const importer = async (champ: ChampVisuel, interrupteur: InterrupteurVisuel, fichier: File) => {
    let image: string;
    try {
      image = await preparerVisuel(fichier);
    } catch (e) {
      setMessage(e instanceof RefusVisuel ? e.message : MSG_IMAGE_ILLISIBLE);
      return;
    }
    await enregistrer({ ...structureCourante(), [champ]: image, [interrupteur]: true }, MSG_VISUEL_IMPORTE);
  };

  const restaurer = async (fichier: File) => {
    if (fichier.size > TAILLE_MAX_FICHIER_SAUVEGARDE) {
      setMessage(MSG_RESTAURATION_INVALIDE);
      return;
    }
    try {
      setDialogue({ mode: 'import', texteFichier: await fichier.text() });
    } catch {
      setMessage(MSG_RESTAURATION_INVALIDE);
    }
  };

  const exemples = (generer: boolean) =>
    void lanceurExemples(async () => {
      try {
        setMessage(generer ? messageExemplesCrees(await chargerExemples(acteur)) : messageExemplesSupprimes(await effacerExemples(acteur)));
      } catch (e) {
        setMessage(e instanceof Error ? e.message : String(e));
      }
      await shell.recompter();
    });

  return (
    <div class="mavelo-parametres">
      <div class="mavelo-param-onglets" role="group" aria-label="Rubriques des paramètres">
        {RUBRIQUES.map((r) => (
          <button
            key={r.cle}
            type="button"
            class="mavelo-btn mavelo-param-onglet"
            aria-pressed={rubrique === r.cle}
            onClick={() => setRubrique((actuelle) => (actuelle === r.cle ? null : r.cle))}
          >
            {r.libelle}
          </button>
        ))}
        {rubrique !== null && (
          <button type="button" class="mavelo-btn mavelo-param-onglet" onClick={() => setRubrique(null)}>
            Tout afficher
          </button>
        )}
      </div>
      <PanneauMessage message={message} fermer={() => setMessage('')} />
      {visible('identite') && <SectionIdentite structure={session.structure} surEnregistrer={() => enregistrer(structureCourante())} />}
      {visible('visuels') && (
        <SectionVisuels
          structure={session.structure}
          surImporter={(c, i, f) => void lanceurVisuels(() => importer(c, i, f))}
          surBasculer={(i, actif) => void lanceurVisuels(() => enregistrer({ ...structureCourante(), [i]: actif }))}
          surManuscrit={() =>
            void lanceurVisuels(() =>
              enregistrer({ ...structureCourante(), apposerSignature: false, apposerCachet: false }, MSG_RETOUR_MANUSCRIT),
            )
          }
        />
      )}
      {visible('orientation') && <SectionOrientation surMessage={setMessage} />}
      {visible('affichage') && (
        <SectionAffichage
          shell={shell}
          telephone={session.telephone}
          compteId={compte.id}
          rappelMiseAJour={session.rappelMiseAJour === true}
          exemplesEnCours={exemplesEnCours}
          surExporter={() => setDialogue({ mode: 'export' })}
          surRestaurer={(f) => void restaurer(f)}
          surGenererExemples={() => exemples(true)}
          surEffacerExemples={() => exemples(false)}
        />
      )}
      <AnnulationRestauration
        identifiant={compte.identifiant}
        revision={restaurations}
        surAnnulee={(texte, bilan) => {
          setMessage(texte);
          if (bilan.structure) definirStructureCourante(bilan.structure);
          void shell.recompter();
        }}
      />
      {dialogue && (
        <DialogueSauvegarde
          demande={dialogue}
          structure={session.structure}
          identifiant={compte.identifiant}
          surFermer={() => setDialogue(null)}
          surTermine={(texte, restauration) => {
            setDialogue(null);
            setMessage(texte);
            if (restauration?.bilan.structure) definirStructureCourante(restauration.bilan.structure);
            if (restauration) {
              setRestaurations((n) => n + 1);
              void shell.recompter();
            }
          }}
        />
      )}
    </div>
  );
}
